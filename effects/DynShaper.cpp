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

double DynShaper::Shape(double x, const FrameShape& f) const {
  if (f.amount == 0.0 || (m_polarity == kPositiveOnly && x < 0.0) ||
      (m_polarity == kNegativeOnly && x >= 0.0))
    return x;
  const double m = std::fabs(x);
  const double sign = x < 0.0 ? -1.0 : 1.0;
  const double p = m > f.low && m < f.low + kWidth ? (m - f.low) / kWidth : 0.0;
  double bump;
  switch (m_waveform) {
    case kSine:
      bump = p == 0.0 ? 0.0 : std::sin(p * std::numbers::pi);
      break;
    case kTriangle:
      bump = p < 0.5 ? 2.0 * p : 1.0 - 2.0 * (p - 0.5);
      break;
    default:
      bump = p > 0.0 && p < 0.5 ? 1.0 : 0.0;
      break;
  }
  bump *= f.bumpScale;
  if (m_mode == kSatShaper || m_mode == kBoostSatShaper) {
    const double lift = f.amount * 4.0 * bump;
    return sign * (m + (lift < 1.0 ? lift : 1.0));
  }
  return sign * (m + bump);
}

double DynShaper::ShapeSample(double x, double amount) const {
  return Shape(x, ShapeFor(amount));
}

void DynShaper::Process(StereoBuffer& io, const double* envelope, int frames) {
  if (IsSkipped()) return;
  if (m_target == 0.0) {
    // Nothing to shape, but a fade begun meanwhile still ends on time.
    AdvanceFade(frames);
    return;
  }
  double* left = io.left;
  double* right = io.right;
  const bool boost = m_mode == kBoostShaper || m_mode == kBoostSatShaper;
  const double bTarget = m_b * m_target;
  double s = m_smoothed;
  for (int i = 0; i < frames; ++i) {
    s = m_a * s + bTarget;
    const double unfaded = envelope ? s * envelope[i] : s;
    const double amount = unfaded * m_mix;
    double l = left[i];
    double r = right[i];
    if (boost) {
      // The boost gain fades towards 1, not towards 0: switching off never passes through
      // silence. At mix 1 this is 5 times the amount.
      const double gain = 1.0 + m_mix * (kBoostGain * unfaded - 1.0);
      l = Clamp(l * gain, -1.0, 1.0);
      r = Clamp(r * gain, -1.0, 1.0);
    }
    const FrameShape f = ShapeFor(amount);
    left[i] = Shape(l, f);
    right[i] = Shape(r, f);
    AdvanceFade();
  }
  m_smoothed = s;
}

void DynShaper::RenderDisplay(double* curveOut, const double* /*unused*/,
                              double* sineOut) const {
  const FrameShape f = ShapeFor(m_target);
  for (int i = 0; i < kDisplayCurvePoints; ++i)
    curveOut[i] = Shape(2.0 * (static_cast<double>(i) / kDisplayCurvePoints - 0.5), f);
  for (int i = 0; i < kDisplaySinePoints; ++i) sineOut[i] = Shape(m_displaySine[i], f);
}

}  // namespace Quarnholt
