#include "effects/DynShaper.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/StereoBuffer.h"
#include "platform/dsp/SimdLanes.h"

namespace Quarnholt {

namespace {

// floor(clamp(v, 0, 1) * last + 0.5); NaN selects 0.
std::int32_t ChoiceIndex(double v, int last) {
  if (!(v > 0.0)) return 0;
  if (v >= 1.0) return last;
  return static_cast<std::int32_t>(std::floor(v * last + 0.5));
}

double Clamp(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

using namespace SimdLanes;

// Frames of one piece of the block loop.
constexpr int kPieceFrames = 256;

// What shapes a piece: the frames' amounts, bump starts, bump scales and boost gains (one for
// every frame when steady), and the settings the block keeps.
struct PieceShape {
  const double* amount;
  const double* low;
  const double* bumpScale;
  const double* gain;
  bool steady;
  bool boost;
  bool saturate;
  std::int32_t polarity;
  bool mayPass;  // false: no frame is left as it is (a steady amount other than 0, both signs)
};

// DynShaper::ShapeAs of the triangle and pulse bumps with frames side by side: the same
// operations, the branches as selections.
template <class V, std::int32_t Waveform>
KV_LANES V ShapeLanes(V x, V amount, V low, V bumpScale, const PieceShape& s) {
  static_assert(Waveform == DynShaper::kTriangle || Waveform == DynShaper::kPulse);
  using M = MaskOf<V>;
  const V m = SimdLanes::Magnitude(x);
  const V sign = x < 0.0 ? Splat<V>(-1.0) : Splat<V>(1.0);
  const M inside = (m > low) & (m < low + DynShaper::kWidth);
  const V p = inside ? (m - low) / DynShaper::kWidth : Splat<V>(0.0);
  V bump;
  if constexpr (Waveform == DynShaper::kTriangle) {
    bump = p < 0.5 ? 2.0 * p : 1.0 - 2.0 * (p - 0.5);
  } else {
    bump = (p > 0.0) & (p < 0.5) ? Splat<V>(1.0) : Splat<V>(0.0);
  }
  bump = bump * bumpScale;
  V y;
  if (s.saturate) {
    const V lift = amount * 4.0 * bump;
    y = sign * (m + (lift < 1.0 ? lift : Splat<V>(1.0)));
  } else {
    y = sign * (m + bump);
  }
  if (!s.mayPass) return y;
  M pass = amount == 0.0;
  if (s.polarity == DynShaper::kPositiveOnly) pass |= x < 0.0;
  if (s.polarity == DynShaper::kNegativeOnly) pass |= x >= 0.0;
  return pass ? x : y;
}

// Clamp(x, -1, 1) of the frame loop: below, above, else x itself (NaN too).
template <class V>
KV_LANES V ClampToUnit(V x) {
  return x < -1.0 ? Splat<V>(-1.0) : (x > 1.0 ? Splat<V>(1.0) : x);
}

// A piece's value at frame f: the one value when steady.
template <class V, bool Steady>
KV_LANES V FrameValues(const double* values, int f) {
  if constexpr (Steady) {
    return Splat<V>(*values);
  } else {
    return Load<V>(values + f);
  }
}

// kLanes<V> frames from index f of both channels (both read before either is written, as the
// frame loop does with one buffer as both channels).
template <class V, std::int32_t Waveform, bool Steady>
KV_LANES void ShapeFrames(double* left, double* right, int f, const PieceShape& s) {
  const V amount = FrameValues<V, Steady>(s.amount, f);
  const V low = FrameValues<V, Steady>(s.low, f);
  const V bumpScale = FrameValues<V, Steady>(s.bumpScale, f);
  V l = Load<V>(left + f);
  V r = Load<V>(right + f);
  if (s.boost) {
    const V gain = FrameValues<V, Steady>(s.gain, f);
    l = ClampToUnit(l * gain);
    r = ClampToUnit(r * gain);
  }
  Store(left + f, ShapeLanes<V, Waveform>(l, amount, low, bumpScale, s));
  Store(right + f, ShapeLanes<V, Waveform>(r, amount, low, bumpScale, s));
}

template <class V, std::int32_t Waveform, bool Steady>
KV_LANES void ShapePieceOf(double* left, double* right, int frames, const PieceShape& s) {
  constexpr int kL = kLanes<V>;
  int f = 0;
  for (; f + kL <= frames; f += kL) ShapeFrames<V, Waveform, Steady>(left, right, f, s);
  if (f == frames) return;
  // The last frames through the lanes too, from copies padded to a whole vector: every lane's
  // result is that frame's own.
  double l[kL] = {};
  double r[kL] = {};
  double values[4][kL] = {};
  const int rest = frames - f;
  for (int i = 0; i < rest; ++i) {
    l[i] = left[f + i];
    r[i] = right[f + i];
  }
  PieceShape tail = s;
  if constexpr (!Steady) {
    const double* from[4] = {s.amount, s.low, s.bumpScale, s.gain};
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i < rest; ++i) values[k][i] = from[k][f + i];
    tail.amount = values[0];
    tail.low = values[1];
    tail.bumpScale = values[2];
    tail.gain = values[3];
  }
  ShapeFrames<V, Waveform, Steady>(l, r, 0, tail);
  for (int i = 0; i < rest; ++i) {
    left[f + i] = l[i];
    if (right != left) right[f + i] = r[i];
  }
}

template <class V, std::int32_t Waveform>
KV_LANES void ShapePieceRun(double* left, double* right, int frames, const PieceShape& s) {
  if (s.steady) {
    ShapePieceOf<V, Waveform, true>(left, right, frames, s);
  } else {
    ShapePieceOf<V, Waveform, false>(left, right, frames, s);
  }
}

template <std::int32_t Waveform>
void ShapePiecePlain(double* left, double* right, int frames, const PieceShape& s) {
  ShapePieceRun<V2, Waveform>(left, right, frames, s);
}

#if KV_HAS_AVX2
template <std::int32_t Waveform>
KV_AVX2 void ShapePieceAvx2(double* left, double* right, int frames, const PieceShape& s) {
  ShapePieceRun<V4, Waveform>(left, right, frames, s);
}
#endif

}  // namespace

DynShaper::DynShaper() {
  for (int i = 0; i < kDisplaySinePoints; ++i)
    m_displaySine[i] = std::sin(2.0 * std::numbers::pi * i / kDisplaySinePoints);
}

DynShaper::~DynShaper() = default;

void DynShaper::SetAmount(double v) { m_target = v * v; }
void DynShaper::SetWaveform(double v) { m_waveform = ChoiceIndex(v, 2); }
void DynShaper::SetMode(double v) { m_mode = ChoiceIndex(v, 3); }
void DynShaper::SetPolarity(double v) { m_polarity = ChoiceIndex(v, 2); }

DynShaper::FrameShape DynShaper::ShapeFor(double amount) const {
  constexpr double h = kWidth / 2.0;
  // The centre runs from 1 - h at amount 0 down to h at amount 1.
  const double centre = (1.0 - amount) * (1.0 - 2.0 * h) + h;
  const double scale = amount * kBumpGain;
  return {amount, centre - h, m_invert ? -scale : scale};
}

template <std::int32_t Waveform>
inline double DynShaper::ShapeAs(double x, const FrameShape& f) const {
  if (f.amount == 0.0 || (m_polarity == kPositiveOnly && x < 0.0) ||
      (m_polarity == kNegativeOnly && x >= 0.0))
    return x;
  const double m = std::fabs(x);
  const double sign = x < 0.0 ? -1.0 : 1.0;
  const double p = m > f.low && m < f.low + kWidth ? (m - f.low) / kWidth : 0.0;
  double bump;
  if constexpr (Waveform == kSine) {
    bump = p == 0.0 ? 0.0 : std::sin(p * std::numbers::pi);
  } else if constexpr (Waveform == kTriangle) {
    bump = p < 0.5 ? 2.0 * p : 1.0 - 2.0 * (p - 0.5);
  } else {
    bump = p > 0.0 && p < 0.5 ? 1.0 : 0.0;
  }
  bump *= f.bumpScale;
  if (m_mode == kSatShaper || m_mode == kBoostSatShaper) {
    const double lift = f.amount * 4.0 * bump;
    return sign * (m + (lift < 1.0 ? lift : 1.0));
  }
  return sign * (m + bump);
}

double DynShaper::Shape(double x, const FrameShape& f) const {
  switch (m_waveform) {
    case kSine:
      return ShapeAs<kSine>(x, f);
    case kTriangle:
      return ShapeAs<kTriangle>(x, f);
    default:
      return ShapeAs<kPulse>(x, f);
  }
}

double DynShaper::ShapeSample(double x, double amount) const {
  return Shape(x, ShapeFor(amount));
}

template <std::int32_t Waveform, bool Steady>
void DynShaper::ProcessAs(StereoBuffer& io, const double* envelope, int frames) {
  PieceShape shape;
  shape.steady = Steady;
  shape.boost = m_mode == kBoostShaper || m_mode == kBoostSatShaper;
  shape.saturate = m_mode == kSatShaper || m_mode == kBoostSatShaper;
  shape.polarity = m_polarity;
  shape.mayPass = true;
  if constexpr (Steady) {
    const double unfaded = m_smoothed;
    const FrameShape f = ShapeFor(unfaded * m_mix);
    const double gain = 1.0 + m_mix * (kBoostGain * unfaded - 1.0);
    shape.amount = &f.amount;
    shape.low = &f.low;
    shape.bumpScale = &f.bumpScale;
    shape.gain = &gain;
    shape.mayPass = f.amount == 0.0 || m_polarity != kBothSigns;
    KV_SIMD_LANES(ShapePiecePlain<Waveform>, ShapePieceAvx2<Waveform>)(io.left, io.right, frames,
                                                                         shape);
    return;
  }
  // Each frame's shape first (the smoother, the envelope and the fade run frame by frame), then
  // the shaping of the piece in lanes.
  double amount[kPieceFrames];
  double low[kPieceFrames];
  double bumpScale[kPieceFrames];
  double gain[kPieceFrames];
  shape.amount = amount;
  shape.low = low;
  shape.bumpScale = bumpScale;
  shape.gain = gain;
  const double bTarget = m_b * m_target;
  double s = m_smoothed;
  for (int start = 0; start < frames; start += kPieceFrames) {
    const int n = std::min(kPieceFrames, frames - start);
    for (int i = 0; i < n; ++i) {
      s = m_a * s + bTarget;
      const double unfaded = envelope ? s * envelope[start + i] : s;
      const FrameShape f = ShapeFor(unfaded * m_mix);
      amount[i] = f.amount;
      low[i] = f.low;
      bumpScale[i] = f.bumpScale;
      // The boost gain fades towards 1, not towards 0: switching off never passes through
      // silence. At mix 1 this is 5 times the amount.
      gain[i] = 1.0 + m_mix * (kBoostGain * unfaded - 1.0);
      AdvanceFade();
    }
    KV_SIMD_LANES(ShapePiecePlain<Waveform>, ShapePieceAvx2<Waveform>)(
        io.left + start, io.right + start, n, shape);
  }
  m_smoothed = s;
}

template <std::int32_t Waveform, bool Steady>
void DynShaper::ProcessFrameByFrame(StereoBuffer& io, const double* envelope, int frames) {
  double* left = io.left;
  double* right = io.right;
  const bool boost = m_mode == kBoostShaper || m_mode == kBoostSatShaper;
  const double bTarget = m_b * m_target;
  double s = m_smoothed;
  double unfaded = s;
  FrameShape f = ShapeFor(unfaded * m_mix);
  double gain = 1.0 + m_mix * (kBoostGain * unfaded - 1.0);
  for (int i = 0; i < frames; ++i) {
    if constexpr (!Steady) {
      s = m_a * s + bTarget;
      unfaded = envelope ? s * envelope[i] : s;
      f = ShapeFor(unfaded * m_mix);
      gain = 1.0 + m_mix * (kBoostGain * unfaded - 1.0);
    }
    double l = left[i];
    double r = right[i];
    if (boost) {
      l = Clamp(l * gain, -1.0, 1.0);
      r = Clamp(r * gain, -1.0, 1.0);
    }
    left[i] = ShapeAs<Waveform>(l, f);
    right[i] = ShapeAs<Waveform>(r, f);
    if constexpr (!Steady) AdvanceFade();
  }
  m_smoothed = s;
}

template <std::int32_t Waveform>
void DynShaper::ProcessWaveform(StereoBuffer& io, const double* envelope, int frames) {
  const bool steady =
      envelope == nullptr && !IsFading() && StaysPut(m_a * m_smoothed + m_b * m_target, m_smoothed);
  if constexpr (Waveform == kSine) {
    if (steady) {
      ProcessFrameByFrame<Waveform, true>(io, envelope, frames);
    } else {
      ProcessFrameByFrame<Waveform, false>(io, envelope, frames);
    }
  } else if (steady) {
    ProcessAs<Waveform, true>(io, envelope, frames);
  } else {
    ProcessAs<Waveform, false>(io, envelope, frames);
  }
}

void DynShaper::Process(StereoBuffer& io, const double* envelope, int frames) {
  if (IsSkipped()) return;
  if (m_target == 0.0) {
    // Nothing to shape, but a fade begun meanwhile still ends on time.
    AdvanceFade(frames);
    return;
  }
  switch (m_waveform) {
    case kSine:
      ProcessWaveform<kSine>(io, envelope, frames);
      break;
    case kTriangle:
      ProcessWaveform<kTriangle>(io, envelope, frames);
      break;
    default:
      ProcessWaveform<kPulse>(io, envelope, frames);
      break;
  }
}

void DynShaper::RenderDisplay(double* curveOut, const double* /*unused*/,
                              double* sineOut) const {
  const FrameShape f = ShapeFor(m_target);
  for (int i = 0; i < kDisplayCurvePoints; ++i)
    curveOut[i] = Shape(2.0 * (static_cast<double>(i) / kDisplayCurvePoints - 0.5), f);
  for (int i = 0; i < kDisplaySinePoints; ++i) sineOut[i] = Shape(m_displaySine[i], f);
}

}  // namespace Quarnholt
