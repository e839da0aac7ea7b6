#include "voice/PitchEnvelope.h"

#include <cmath>

namespace Quarnholt {

PitchEnvelope::PitchEnvelope() = default;

PitchEnvelope::~PitchEnvelope() = default;

double PitchEnvelope::Value(double t) const {
  if (m_bypassed) return 1.0;
  const double rise = m_amount * kAmountScale;
  const double d = m_durationSeconds;
  if (t < kAttackSeconds) return 1.0 + rise * t / kAttackSeconds - m_down * t / (kAttackSeconds + d);
  if (t < kAttackSeconds + d) {
    // Amount 0 (the usual case) needs no power curve.
    const double fall =
        rise == 0.0 ? 0.0 : rise * std::pow(1.0 - (t - kAttackSeconds) / d, m_power * kPowerScale);
    return 1.0 + fall - m_down * t / (kAttackSeconds + d);
  }
  return 1.0 - m_down;
}

void PitchEnvelope::RenderDisplay(double out[kDisplayPoints]) const {
  for (int i = 0; i < kDisplayPoints; ++i) {
    const double t = static_cast<double>(i) / kDisplayPoints * (kAttackSeconds + 2.0);
    const double y = Value(t) - 1.0;
    out[i] = y > 0.0 ? y / kAmountScale : y;
  }
}

}  // namespace Quarnholt
