/*
 * Keeps the two per-sample smoothing coefficients in step with the sample rate and the attack and
 * release times.
 */
#include "effects/EnvFollower.h"

#include <cmath>

namespace Quarnholt {

EnvFollower::EnvFollower() { Recompute(); }

EnvFollower::~EnvFollower() = default;

void EnvFollower::SetSampleRate(double hz) {
  if (!(hz > 0.0)) return;
  AudioProcessingUnit::SetSampleRate(hz);
  Recompute();
}

void EnvFollower::SetTimes(double attackSeconds, double releaseSeconds) {
  m_attackSeconds = attackSeconds;
  m_releaseSeconds = releaseSeconds;
  Recompute();
}

void EnvFollower::Recompute() {
  // Each coefficient is exp(-1/(rate × seconds)); at 48000 Hz and 0.3 s that is exp(-1/14400),
  // about 0.99993 per sample.
  m_attackCoefficient = std::exp(-1.0 / (m_sampleRateHz * m_attackSeconds));
  m_releaseCoefficient = std::exp(-1.0 / (m_sampleRateHz * m_releaseSeconds));
}

}  // namespace Quarnholt
