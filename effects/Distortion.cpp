/*
 * Shapes a stereo signal through an editable lookup curve, with one curve per curve type. Each
 * curve is filled from a data provider, or from a linear ramp when the provider has no suitable
 * entry. Settings arrive as normalised values and pick the curve, the interpolation and the mode.
 * Process runs ShapeBlock, which snapshots the current curve, takes off its output at input 0 and
 * runs a two-lane or four-lane SIMD path in which the drive is smoothed once per frame.
 * Sample-rate reduction and the gate are separate passes. Curve operations, text and CSV import
 * and export, and the display act on the current curve, which Init points at type 0.
 */
#include "effects/Distortion.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <system_error>

#include "base/Random.h"
#include "effects/AudioProcessingUnit.h"
#include "effects/DistortionDataProvider.h"
#include "platform/Utf8Path.h"
#include "platform/dsp/SimdLanes.h"

namespace Quarnholt {

namespace {

// Names indexed by curve type. CurveTypeFromName matches them exactly, and CurveTypeName returns
// them.
constexpr const char* kCurveTypeNames[Distortion::kCurveTypeCount] = {
    "Linear",
    "Compressor",
    "Soft-Knee Compressor",
    "Limiter",
    "Soft-Knee Limiter",
    "Warm Saturation",
    "Classic Saturation",
    "Hard-Overload",
    "QHSigmoid1-Drive",
    "QHSigmoid2-Drive",
    "QHSigmoid3-Drive",
    "Tornvak-Fuzz",
    "Tesk-Fuzz",
    "ZUV-Fuzz 1",
    "ZUV-Fuzz 2",
    "Soft-Tube-Distort",
    "Tube-Distort",
    "Transistor 1",
    "Full-Clip",
    "Fuzz-Drive1",
    "Hardcore-Fuzz1",
    "Hardcore-Fuzz2",
    "Hardcore-Fuzz3",
    "Hardcore-Fuzz4",
    "Industrial-Fuzz1",
    "Quarnholt-Drive1",
    "Quarnholt-Drive2",
    "Quarnholt-Drive3",
    "Quarnholt-Drive4",
    "StaticMoth-Fuzz 1",
    "StaticMoth-Fuzz 2",
    "StaticMoth-Fuzz 3",
    "Invert-and-Drive",
    "Big-Bad-Drive",
    "Big-Fat-Drive",
    "ViciousViper",
    "AssKicking",
    "TigersBlood",
    "MadDog",
    "Public Enemy by V:EMO",
    "ZUV Thrashcore",
    "Noise-Gate 1",
};

// floor(clamp(v, 0, 1) * last + 0.5); NaN selects 0.
int ChoiceIndex(double v, int last) {
  // NaN and values up to 0 fail this test and give 0. Otherwise, with last = 4, v = 0.3 gives
  // floor(1.7) = 1 and v = 0.4 gives floor(2.1) = 2.
  if (!(v > 0.0)) return 0;
  if (v >= 1.0) return last;
  return static_cast<int>(std::floor(v * last + 0.5));
}

double Clamp(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

// The compressor and limiter curves already sit near full scale, so boost mode drives them less.
double TypeGainScale(int type) {
  // Types 1, 2 and 4 (Compressor, Soft-Knee Compressor, Soft-Knee Limiter) give 0.5. Types 3, 5, 6
  // and 7 (Limiter, Warm and Classic Saturation, Hard-Overload) give 0.777.
  switch (type) {
    case 1:
    case 2:
    case 4:
      return 0.5;
    case 3:
    case 5:
    case 6:
    case 7:
      return 0.777;
    default:
      return 1.0;
  }
}

const double* LinearRampTable() {
  // Built on the first call and shared by every curve that falls back to the ramp.
  static const std::array<double, Distortion::kPointCount> table = [] {
    std::array<double, Distortion::kPointCount> t{};
    FillLinearRamp(t.data(), Distortion::kPointCount);
    return t;
  }();
  return table.data();
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// One token as a curve value: blanks around a complete decimal number, nothing else. from_chars
// reads in the classic notation whatever the process locale; it takes no "+", so one is
// skipped here, and no second sign may follow it.
bool ReadStrictToken(const char* p, const char* end, double* value) {
  while (p < end && IsBlank(*p)) ++p;
  while (end > p && IsBlank(end[-1])) --end;
  // "+1" is accepted, "+-1" fails here and "++1" fails at the next check.
  if (p < end && *p == '+') {
    ++p;
    if (p < end && *p == '-') return false;
  }
  if (p == end || *p == '+') return false;
  double x = 0.0;
  const std::from_chars_result r = std::from_chars(p, end, x, std::chars_format::general);
  // Rejects a partial read such as "1x", an out-of-range number, and "inf" or "nan". A finite
  // value is then limited to -1..1, so 1.5 is stored as 1.
  if (r.ec != std::errc() || r.ptr != end || !std::isfinite(x)) return false;
  *value = Clamp(x, -1.0, 1.0);
  return true;
}

}  // namespace

const char* CurveTypeName(unsigned id) {
  // An id at or past the type count gives "Distortion".
  return id < static_cast<unsigned>(Distortion::kCurveTypeCount) ? kCurveTypeNames[id]
                                                                  : "Distortion";
}

int CurveTypeFromName(const std::string& name) {
  for (int id = 0; id < Distortion::kCurveTypeCount; ++id)
    if (name == kCurveTypeNames[id]) return id;
  // A name without a trailing digit maps to the first of its numbered family: "Fuzz-Drive" to 19
  // (Fuzz-Drive1) and "Quarnholt-Drive" to 25 (Quarnholt-Drive1). An unknown name gives 0
  // (Linear).
  if (name == "Fuzz-Drive") return 19;
  if (name == "Quarnholt-Drive") return 25;
  return 0;
}

Distortion::Distortion(const DistortionDataProvider* bank) : m_bank(bank) {
  m_scratch.Grow(kInitialScratchFrames);
  m_scratch.Clear(kInitialScratchFrames);
  // One full sine cycle starting at 0, used as the test signal that RenderDisplay shapes.
  for (int i = 0; i < kDisplaySinePoints; ++i)
    m_displaySine[i] = std::sin(2.0 * std::numbers::pi * i / kDisplaySinePoints);
}

Distortion::~Distortion() = default;

// Loads every curve, resets the stash, selects type 0 and sets the drive smoother's coefficients.
void Distortion::Init() {
  LoadCurvesFromProvider();
  m_stash.ResetLinear();
  StoreShared(m_curveType, 0);
  m_typeGainScale = TypeGainScale(0);
  m_current = &m_curves[0];
  // The drive smoother steps state = A * state + B * drive once per frame.
  m_driveA = kSmoothingPole;
  m_driveB = kSmoothingStep;
}

void Distortion::LoadCurvesFromProvider() {
  for (int type = 0; type < kCurveTypeCount; ++type) {
    DistortionCurve& curve = m_curves[type];
    // Resizes only when the count differs, so a reload keeps the existing storage.
    if (curve.PointCount() != kPointCount) curve.Resize(kPointCount);
    const double* data = FactoryCurveData(type);
    std::copy(data, data + kPointCount, curve.Points());
  }
  // Type 0 ends up linear after every load, as does its factory data.
  m_curves[0].ResetLinear();
}

// ---- Settings.

void Distortion::SetSampleRate(double hz) {
  // Rejects zero, negative, NaN and infinite rates and keeps the previous rate.
  if (!(hz > 0.0) || !std::isfinite(hz)) return;
  m_sampleRateHz = hz;
  UpdateHoldPeriod();
}

void Distortion::SetCurveType(double v) {
  // Moves the current curve and the type's gain scale along with the type.
  StoreShared(m_curveType, ChoiceIndex(v, kCurveTypeCount - 1));
  m_typeGainScale = TypeGainScale(m_curveType);
  m_current = &m_curves[m_curveType];
}

void Distortion::SetInterpolation(double v) {
  // Five interpolation modes (0 to 4) are set on every curve, not only the current one.
  const auto mode = static_cast<std::uint32_t>(ChoiceIndex(v, 4));
  for (DistortionCurve& curve : m_curves) curve.SetInterpolationMode(mode);
}

// Modes 0 to 2.
void Distortion::SetMode(double v) { m_mode = ChoiceIndex(v, 2); }

void Distortion::SetSampleRateReduction(double v) {
  m_reductionFactor = v;
  UpdateHoldPeriod();
}

void Distortion::UpdateHoldPeriod() {
  // 1 - v limited to 0..1 (NaN to 0) so that the period is a defined count of samples.
  double keep = 1.0 - m_reductionFactor;
  keep = keep > 0.0 ? (keep < 1.0 ? keep : 1.0) : 0.0;
  // At 48000 Hz with v = 0.5, the period is 48000 / 44100 * 0.5 * 127 ≈ 69.1, which truncates to
  // 69. At 44100 Hz with v = 0 it is 127, and any v of 1 or more gives 0.
  const double period = m_sampleRateHz / 44100.0 * keep * 127.0;
  // Limited to the uint32 range, and a period of 0 or less gives 0.
  m_holdPeriod = period > 0.0 ? (period < 4294967295.0 ? static_cast<std::uint32_t>(period)
                                                        : 4294967295u)
                              : 0u;
}

void Distortion::SetGateLevel(double v) {
  m_gateLevel = v;
  // The threshold is the level to the fourth power: 0.5 gives 0.0625.
  const double squared = v * v;
  m_gateThreshold = squared * squared;
}

bool Distortion::SetBlockSize(int frames) {
  // Reports whether the scratch grew, and clears the whole scratch on every call.
  const bool grown = m_scratch.Grow(frames);
  m_scratch.Clear(m_scratch.size);
  return grown;
}

// ---- Processing.

void Distortion::ProcessSampleRateReduction(StereoBuffer& io, int frames) {
  if (m_off || frames <= 0) return;
  double* left = io.left;
  double* right = io.right;
  // Audio passes unchanged, but the held pair and the counter still advance, so a later switch to
  // holding continues from them.
  if (m_holdPeriod == 0 || m_reductionFactor == 1.0) {
    // Every frame passes and becomes the held pair; only the last one stays held.
    m_heldLeft = left[frames - 1];
    m_heldRight = right[frames - 1];
    m_reductionCounter += static_cast<std::uint32_t>(frames);
    return;
  }
  const std::uint32_t hold = m_holdPeriod;
  std::uint32_t counter = m_reductionCounter;
  // counter % hold, stepped along with the counter (which wraps to 0 at 2^32).
  std::uint32_t phase = counter % hold;
  double heldLeft = m_heldLeft;
  double heldRight = m_heldRight;
  for (int i = 0; i < frames; ++i) {
    if (phase != 0) {
      left[i] = heldLeft;
      right[i] = heldRight;
    } else {
      heldLeft = left[i];
      heldRight = right[i];
    }
    ++counter;
    // When the counter wraps to 0, the phase restarts at 0, which matches counter % hold after the
    // wrap.
    phase = counter == 0 || phase + 1 == hold ? 0 : phase + 1;
  }
  // The held pair and the counter persist, so a hold can span a block boundary.
  m_heldLeft = heldLeft;
  m_heldRight = heldRight;
  m_reductionCounter = counter;
}

void Distortion::ProcessGate(StereoBuffer& io, int frames) {
  if (m_off || m_gateLevel == 0.0) return;
  const double threshold = m_gateThreshold;
  double* left = io.left;
  double* right = io.right;
  for (int i = 0; i < frames; ++i) {
    left[i] = left[i] < threshold ? 0.0 : left[i];
    right[i] = right[i] < threshold ? 0.0 : right[i];
  }
}

template <int Mode, bool Settled, class W, class Lookup>
KV_LANES void Distortion::ShapeRun(const Lookup& lookup, double* left, double* right,
                                   double zeroOutput, const double* modulation, int frames) {
  using namespace SimdLanes;
  // The number of frames one vector of W holds.
  constexpr int step = kFrames<W>;
  const double a = m_driveA;
  const double bDrive = m_driveB * m_drive;
  const double scale = m_typeGainScale;
  const W zero = Splat<W>(zeroOutput);
  const W low = Splat<W>(-1.0);
  const W high = Splat<W>(1.0);
  double s = m_driveState;
  // The gain into the clip and the wet weight of frame i.
  const auto weigh = [&](int i, double& gain, double& wet) __attribute__((always_inline)) {
    // Unsettled runs advance the smoother once per frame. Settled runs use the current state as a
    // constant.
    if constexpr (!Settled) s = a * s + bDrive;
    const double e = modulation ? s * modulation[i] : s;
    // Mode 0 uses a gain of 2e. Modes 1 and 2 use (1 + e * kBoostGain) scaled by the type's
    // factor. The wet weight is e / 2, so at e = 1 dry and shaped signals weigh half each.
    gain = Mode == 0 ? 2.0 * e : (1.0 + e * kBoostGain) * scale;
    wet = e * 0.5;
  };
  // Frames frames (step, or 1 for a block's last, odd frame) from frame i on.
  const auto shape = [&]<int Frames>(int i) __attribute__((always_inline)) {
    double gain0, wet0, gain1, wet1;
    weigh(i, gain0, wet0);
    if constexpr (Frames == 2) {
      weigh(i + 1, gain1, wet1);
    } else {
      gain1 = gain0;
      wet1 = wet0;
    }
    const W x = Frames == step ? LoadFrames<W>(left + i, right + i) : LoadFrame<W>(left + i, right + i);
    // The curve output minus its value at input 0, times each frame's gain, is clipped to -1..1.
    W y = PerFrame<W>(gain0, gain1) * (lookup(x) - zero);
    y = Min(high, Max(low, y));
    if constexpr (Mode == 2) {
      // Mode 2 bends the clipped value through a sine: 1 gives 2 * sin(pi / 2) = 2, and 0.5 gives
      // about 1.414.
      for (int j = 0; j < kLanes<W>; ++j) y[j] = 2.0 * std::sin(y[j] * (std::numbers::pi / 2.0));
    }
    const W dryv = PerFrame<W>(1.0 - wet0, 1.0 - wet1);
    const W wetv = PerFrame<W>(wet0, wet1);
    StoreDryWet<W>(left + i, right + i, x, y, dryv, wetv, Frames);
  };
  int i = 0;
  // Whole vectors first, then at most one single frame. With two frames per vector and 5 frames,
  // frames 0 and 2 start pairs and frame 4 runs alone.
  for (; i + step <= frames; i += step) shape.template operator()<step>(i);
  if (i < frames) shape.template operator()<1>(i);
  // Saved so the smoothing continues in the next block.
  m_driveState = s;
}

template <class W, class Lookup>
KV_LANES void Distortion::ShapeWith(const Lookup& lookup, double* left, double* right,
                                    double zeroOutput, const double* modulation, int frames,
                                    bool settled) {
  // Any value of m_mode other than 1 or 2 runs mode 0.
  const int mode = m_mode == 1 || m_mode == 2 ? m_mode : 0;
  const auto run = [&]<int Mode>() __attribute__((always_inline)) {
    // The runtime flag selects a template build, so the settled build has no smoothing step inside
    // its loop.
    if (settled)
      ShapeRun<Mode, true, W>(lookup, left, right, zeroOutput, modulation, frames);
    else
      ShapeRun<Mode, false, W>(lookup, left, right, zeroOutput, modulation, frames);
  };
  if (mode == 1)
    run.template operator()<1>();
  else if (mode == 2)
    run.template operator()<2>();
  else
    run.template operator()<0>();
}

void Distortion::ShapeBlockPlain(Distortion& self, double* left, double* right, double zeroOutput,
                                 const double* modulation, int frames, bool settled) {
  self.m_current->WithPairLookup([&](const auto& lookup) {
    self.ShapeWith<SimdLanes::V2>(lookup, left, right, zeroOutput, modulation, frames, settled);
  });
}

#if KV_HAS_AVX2
KV_AVX2 void Distortion::ShapeBlockAvx2(Distortion& self, double* left, double* right,
                                        double zeroOutput, const double* modulation, int frames,
                                        bool settled) {
  using SimdLanes::V4;
  self.m_current->WithLaneLookup<V4>([&](const auto& lookup) __attribute__((always_inline)) {
    self.ShapeWith<V4>(lookup, left, right, zeroOutput, modulation, frames, settled);
  });
}
#endif

void Distortion::ShapeBlock(double* left, double* right, const double* modulation, int frames) {
  // The snapshot is taken before the zero output is read from the working points.
  m_current->TakeSnapshot();
  // A curve that does not pass through 0 would turn silence into a constant, and every change of
  // that constant (a program change) into a thump behind the equaliser's low cut: its output at
  // input 0 is taken off, so silence stays silence. The points themselves stay as stored.
  const double zeroOutput = m_current->Lookup(0.0, m_current->WorkingPoints());
  // Settled when one more smoothing step leaves the state bit-identical to its current value.
  const bool settled =
      AudioProcessingUnit::StaysPut(m_driveA * m_driveState + m_driveB * m_drive, m_driveState);
  // An empty curve, or left and right being the same buffer, take the plain path.
  if (m_current->PointCount() == 0 || left == right) {
    ShapeBlockPlain(*this, left, right, zeroOutput, modulation, frames, settled);
    return;
  }
  KV_SIMD_LANES(ShapeBlockPlain, ShapeBlockAvx2)(*this, left, right, zeroOutput, modulation, frames,
                                                 settled);
}

void Distortion::Process(StereoBuffer& io, const double* modulation, int frames) {
  // While off, at zero drive, without a current curve, or for an empty block, the buffer is left
  // untouched.
  if (m_off || m_drive == 0.0 || !m_current || frames <= 0) return;
  ShapeBlock(io.left, io.right, modulation, frames);
}

// ---- Curve operations and curve data.

const double* Distortion::FactoryCurveData(int type) const {
  // Type 0, a missing bank and a missing or short entry all fall back to the ramp.
  if (m_bank && type >= 1 && type < kCurveTypeCount) {
    const DistortionDataProvider::Entry* entry =
        m_bank->FindEntry(DistortionDataProvider::CurveTypeEntry(type));
    // An entry must hold at least kPointCount values, and only the first kPointCount are copied.
    if (entry && entry->data && entry->count >= kPointCount) return entry->data;
  }
  return LinearRampTable();
}

void Distortion::ApplyCurveOperation(unsigned op) {
  // An operation code above kResetToLinear is ignored.
  if (!m_current || op > kResetToLinear) return;
  DistortionCurve& curve = *m_current;
  double* p = curve.Points();
  const int n = curve.PointCount();
  switch (op) {
    case kRestoreCurve: {
      if (n != kPointCount) curve.Resize(kPointCount);
      const double* data = FactoryCurveData(m_curveType);
      std::copy(data, data + kPointCount, curve.Points());
      break;
    }
    case kSmoothCurve: {
      if (n == 0) break;
      double s = p[0];
      // Runs a forward pass and then a backward pass, each averaging a point with the running
      // value. For example, [0, 1, 0] becomes [0, 0.5, 0.25] and then [0.1875, 0.375, 0.25].
      for (int k = 0; k < n; ++k) p[k] = s = Clamp((s + p[k]) * 0.5, -1.0, 1.0);
      s = p[n - 1];
      for (int k = n - 1; k >= 0; --k) p[k] = s = Clamp((s + p[k]) * 0.5, -1.0, 1.0);
      break;
    }
    case kAddNoise:
      for (int k = 0; k < n; ++k) {
        // The sign comes from the point, so positive noise moves both halves of the curve outward.
        const double sign = p[k] < 0.0 ? -1.0 : 1.0;
        const int r = DrawRandom();
        // Noise is centred on 16383.5 and moved at most 0.0777 before the clamp.
        const double noise = ((r % kRandomMax) - 16383.5) / 16383.5;
        p[k] = Clamp(p[k] + sign * noise * 0.0777, -1.0, 1.0);
      }
      break;
    case kSmoothZeroCrossing: {
      // The 16 points around the middle are scaled by k / 8: the two centre points become 0 and
      // the outermost two keep 7/8. With 512 points these are points 248 to 263.
      const int c = n / 2;
      for (int k = 0; k < 8; ++k) {
        const double w = k / 8.0;
        if (c - 1 - k >= 0) p[c - 1 - k] *= w;
        if (c + k < n) p[c + k] *= w;
      }
      break;
    }
    case kResetToLinear:
      curve.ResetLinear();
      break;
    default:
      break;
  }
}

void Distortion::CopyCurrentCurveFrom(const Distortion& source) {
  // Copying from itself or with either curve missing does nothing. Otherwise the interpolation
  // mode and every point are copied.
  if (&source == this || !m_current || !source.m_current) return;
  const DistortionCurve& from = *source.m_current;
  m_current->SetInterpolationMode(from.InterpolationMode());
  if (m_current->PointCount() != from.PointCount()) m_current->Resize(from.PointCount());
  std::copy(from.Points(), from.Points() + from.PointCount(), m_current->Points());
}

void Distortion::CopyStashToCurrent() {
  if (!m_current) return;
  // Copies only as many points as both curves hold.
  const int n = std::min<int>(m_current->PointCount(), m_stash.PointCount());
  std::copy(m_stash.Points(), m_stash.Points() + n, m_current->Points());
}

const DistortionCurve& Distortion::CurveOfType(int type) const {
  // An out-of-range type gives type 0's curve.
  return m_curves[type >= 0 && type < kCurveTypeCount ? type : 0];
}

std::string Distortion::CurveToText() const {
  std::string text;
  if (!m_current) return text;
  const int n = m_current->PointCount();
  const double* p = m_current->Points();
  // -0.5 is written as "-0.5000000000", which is 13 characters plus the comma.
  text.reserve(static_cast<std::size_t>(n) * 14);
  // Room for the longest fixed-notation double (309 integer digits, sign, point, 10 decimals).
  char buffer[352];
  for (int k = 0; k < n; ++k) {
    if (k > 0) text.push_back(',');
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, p[k], std::chars_format::fixed, 10);
    text.append(buffer, r.ptr);
  }
  return text;
}

bool Distortion::ParseCurveText(std::string_view text, CurveValues& out) {
  // A file's last line end closes the text; anywhere else a line end is no blank.
  std::size_t size = text.size();
  while (size > 0 && (text[size - 1] == '\n' || text[size - 1] == '\r')) --size;
  // Only trailing line ends are dropped; a line end anywhere else makes its token fail.
  text = text.substr(0, size);
  CurveValues values;
  std::size_t start = 0;
  for (int k = 0; k < kPointCount; ++k) {
    // After the last token has been read, start is one past the end.
    if (start > text.size()) return false;  // the text ended before the 512th value
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    // An empty token fails. Anything after the 512th value's comma is not read.
    if (!ReadStrictToken(text.data() + start, text.data() + comma, &values[k])) return false;
    start = comma + 1;
  }
  // out is written only when all 512 values were read.
  out = values;
  return true;
}

bool Distortion::ReadCurveCsv(const std::string& path, CurveValues& out) {
  std::string text;
  if (!ReadRegularFileUtf8(path, kMaxCurveFileBytes, text)) return false;
  return ParseCurveText(text, out);
}

bool Distortion::InstallCurve(const CurveValues& values) {
  if (!m_current) return false;
  // Every curve is made with 512 points, so this never allocates.
  if (m_current->PointCount() != kPointCount) m_current->Resize(kPointCount);
  std::copy(values.begin(), values.end(), m_current->Points());
  return true;
}

bool Distortion::CurveFromText(std::string_view text) {
  CurveValues values;
  return m_current && ParseCurveText(text, values) && InstallCurve(values);
}

bool Distortion::ImportCurveCsv(const std::string& path) {
  CurveValues values;
  return m_current && ReadCurveCsv(path, values) && InstallCurve(values);
}

void Distortion::RenderDisplay(double* curveOut, const double* /*unused*/, double* sineOut) {
  if (m_current) {
    // A zero-frame block only refreshes the working points from the points.
    m_current->ProcessBlock(m_scratch, 0);
    // The curve as it sounds: its output at input 0 is taken off, as in Process.
    const double* working = m_current->WorkingPoints();
    const double zeroOutput = m_current->Lookup(0.0, working);
    for (int i = 0; i < kDisplayCurvePoints; ++i) {
      // The points span -1 to 1 evenly: the first is -1 and the last is 1.
      const double x = i * (2.0 / (kDisplayCurvePoints - 1)) - 1.0;
      curveOut[i] = m_current->Lookup(x, working) - zeroOutput;
    }
  } else {
    for (int i = 0; i < kDisplayCurvePoints; ++i)
      curveOut[i] = i * (2.0 / (kDisplayCurvePoints - 1)) - 1.0;
  }
  // The test sine goes into both channels and is shaped with no modulation.
  std::copy(m_displaySine, m_displaySine + kDisplaySinePoints, m_displayLeft);
  std::copy(m_displaySine, m_displaySine + kDisplaySinePoints, m_displayRight);
  // The same path as Process.
  if (!m_off && m_drive != 0.0 && m_current)
    ShapeBlock(m_displayLeft, m_displayRight, nullptr, kDisplaySinePoints);
  // When off or at zero drive, the sine is returned unshaped.
  std::copy(m_displayLeft, m_displayLeft + kDisplaySinePoints, sineOut);
}

}  // namespace Quarnholt
