#include "voice/PitchEnvelope.h"

#include <algorithm>
#include <cmath>

namespace Quarnholt {

PitchEnvelope::PitchEnvelope() = default;

PitchEnvelope::~PitchEnvelope() = default;

namespace {

// The envelope's shape at t seconds; rise and exponent are worked out once for a run of frames.
inline double ShapeAt(double t, double rise, double d, double down, double exponent) {
  constexpr double kAttackSeconds = PitchEnvelope::kAttackSeconds;
  if (t < kAttackSeconds) return 1.0 + rise * t / kAttackSeconds - down * t / (kAttackSeconds + d);
  if (t < kAttackSeconds + d) {
    // Amount 0 (the usual case) needs no power curve.
    const double fall = rise == 0.0 ? 0.0 : rise * std::pow(1.0 - (t - kAttackSeconds) / d, exponent);
    return 1.0 + fall - down * t / (kAttackSeconds + d);
  }
  return 1.0 - down;
}

}  // namespace

double PitchEnvelope::Value(double t) const {
  if (m_bypassed) return 1.0;
  return ShapeAt(t, m_amount * kAmountScale, m_durationSeconds, m_down, m_power * kPowerScale);
}

void PitchEnvelope::Values(std::uint32_t firstSample, int frames, double sampleRateHz, double* out) const {
  if (m_bypassed) {
    std::fill(out, out + frames, 1.0);
    return;
  }
  // In locals: out could alias the members as far as the compiler knows.
  const double rise = m_amount * kAmountScale;
  const double exponent = m_power * kPowerScale;
  const double d = m_durationSeconds;
  const double down = m_down;
  for (int f = 0; f < frames; ++f) {
    const double t = static_cast<double>(firstSample + static_cast<std::uint32_t>(f)) / sampleRateHz;
    out[f] = ShapeAt(t, rise, d, down, exponent);
  }
}

void PitchEnvelope::RenderDisplay(double out[kDisplayPoints]) const {
  for (int i = 0; i < kDisplayPoints; ++i) {
    const double t = static_cast<double>(i) / kDisplayPoints * (kAttackSeconds + 2.0);
    const double y = Value(t) - 1.0;
    out[i] = y > 0.0 ? y / kAmountScale : y;
  }
}

}  // namespace Quarnholt
