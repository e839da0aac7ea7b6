#include "effects/DynShaper.h"

#include <cmath>
#include <numbers>

#include "core/StereoBuffer.h"

namespace Quarnholt {

namespace {

// floor(clamp(v, 0, 1) * last + 0.5); NaN selects 0.
std::int32_t ChoiceIndex(double v, int last) {
  if (!(v > 0.0)) return 0;
  if (v >= 1.0) return last;
  return static_cast<std::int32_t>(std::floor(v * last + 0.5));
}

double Clamp(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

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
      // The boost gain fades towards 1, not towards 0: switching off never passes through
      // silence. At mix 1 this is 5 times the amount.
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
  if (envelope == nullptr && !IsFading() && StaysPut(m_a * m_smoothed + m_b * m_target, m_smoothed))
    ProcessAs<Waveform, true>(io, envelope, frames);
  else
    ProcessAs<Waveform, false>(io, envelope, frames);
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
