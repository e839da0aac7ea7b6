/*
 * Turns the envelope's normalised settings into the per-stage numbers that NextSample, Run and
 * RunTogether step with. Each setter stores its input and recomputes the affected stage's length
 * in samples, its coefficient and its base. Shape, time scale and sample rate touch all three
 * stages. RenderDisplay redraws the same segment formulas over a fixed number of points, with
 * lengths measured in points instead of samples.
 */
#include "voice/AdsrEnvelope.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// Keeps the shape-0 segments from reaching their targets exactly.
constexpr double kRatioFloorOffset = 1.9800523e-6;
// Keeps each ratio above zero so that log((1 + r) / r) in Coefficient stays finite.
constexpr double kMinRatio = 1e-9;
}  // namespace

// SetShape also computes every stage. With all stage values still 0, every length and coefficient
// starts at 0.
AdsrEnvelope::AdsrEnvelope(std::string name) : m_name(std::move(name)) { SetShape(0.3); }

// Stepping L times from 0 with c = exp(-ln((1 + r) / r) / L) and base (1 + r)(1 - c) gives (1 +
// r)(1 - c^L) = (1 + r)(1 - r / (1 + r)) = 1, so the segment ends after L samples. A length of 0
// or less gives c = 0, so the stage finishes in one step.
double AdsrEnvelope::Coefficient(double lengthSamples, double ratio) {
  if (lengthSamples <= 0.0) return 0.0;
  return std::exp(-std::log((1.0 + ratio) / ratio) / lengthSamples);
}

void AdsrEnvelope::UpdateAttack() {
  m_attackSamples = m_attackValue * m_timeScaleSeconds * m_sampleRateHz;
  m_attackCoef = Coefficient(m_attackSamples, m_attackRatio);
  // The fixed point of level' = c * level + base is 1 + r, beyond 1, so NextSample's check at 1
  // ends the attack.
  m_attackBase = (1.0 + m_attackRatio) * (1.0 - m_attackCoef);
}

void AdsrEnvelope::UpdateDecay() {
  m_decaySamples = m_decayValue * m_timeScaleSeconds * m_sampleRateHz;
  m_decayCoef = Coefficient(m_decaySamples, m_decayReleaseRatio);
  // The fixed point is sustain - r, below the sustain, so the decay crosses the sustain level and
  // stops there.
  m_decayBase = (m_sustain - m_decayReleaseRatio) * (1.0 - m_decayCoef);
}

void AdsrEnvelope::UpdateRelease() {
  m_releaseSamples = m_releaseValue * m_timeScaleSeconds * m_sampleRateHz;
  m_releaseCoef = Coefficient(m_releaseSamples, m_decayReleaseRatio);
  // The fixed point is -r, so the release crosses 0 and goes idle.
  m_releaseBase = (m_releaseCoef - 1.0) * m_decayReleaseRatio;
}

void AdsrEnvelope::SetTimeScale(double duration) {
  // For example, a duration of 0.2 gives 1 s, so an attack of 0.5 at 44100 Hz lasts 22050 samples.
  // A duration of 0 still gives 0.005 s.
  m_timeScaleSeconds = std::max(0.001, duration) * 5.0;
  UpdateAttack();
  UpdateDecay();
  UpdateRelease();
}

void AdsrEnvelope::SetAttack(double v) {
  m_attackValue = v;
  UpdateAttack();
}

void AdsrEnvelope::SetDecay(double v) {
  m_decayValue = v;
  UpdateDecay();
}

void AdsrEnvelope::SetRelease(double v) {
  m_releaseValue = v;
  UpdateRelease();
}

void AdsrEnvelope::SetSustain(double level) {
  m_sustain = level;
  // Only the decay's end point depends on the sustain; the coefficients do not.
  m_decayBase = (m_sustain - m_decayReleaseRatio) * (1.0 - m_decayCoef);
}

void AdsrEnvelope::SetShape(double v) {
  m_shapeValue = v;
  const double cube = v * v * v;
  // At v = 0.3 the cube is 0.027, which gives an attack ratio of about 0.54 and a decay and
  // release ratio of about 0.108. At v = 1 the ratios are about 20 and 4.
  m_attackRatio = std::max(kMinRatio, 20.0 * cube + kRatioFloorOffset);
  m_decayReleaseRatio = std::max(kMinRatio, 4.0 * cube + kRatioFloorOffset);
  UpdateAttack();
  UpdateDecay();
  UpdateRelease();
}

void AdsrEnvelope::SetSampleRate(double hz) {
  // An unchanged rate keeps the existing coefficients.
  if (hz == m_sampleRateHz) return;
  m_sampleRateHz = hz;
  UpdateAttack();
  UpdateDecay();
  UpdateRelease();
}

void AdsrEnvelope::RenderDisplay(double out[kDisplayPoints], double amount) const {
  constexpr int n = kDisplayPoints;
  std::fill(out, out + n, 0.0);
  // Only a rate of 0 or less can make this non-positive, because the time scale is at least 0.005
  // s. The picture then stays flat at zero.
  const double scaleSamples = m_timeScaleSeconds * m_sampleRateHz;
  if (scaleSamples <= 0.0) return;

  // Display lengths in points.
  const double a = m_attackSamples / scaleSamples / 3.0 * n;
  const double r = m_releaseSamples / scaleSamples / 3.0 * n;
  const int attackEnd = std::clamp(static_cast<int>(a), 0, n);
  // Clamped so the release never starts before the attack ends, even if both are long.
  const int releaseStart = std::clamp(n - static_cast<int>(r), attackEnd, n);

  double y = 0.0;
  const double attackCoef = Coefficient(a, m_attackRatio);
  const double attackBase = (1.0 - attackCoef) * (1.0 + m_attackRatio);
  for (int i = 0; i < attackEnd; ++i) {
    y = std::min(1.0, y * attackCoef + attackBase);
    out[i] = y * amount;
  }

  y = 1.0;
  if (releaseStart > attackEnd) {
    // The decay fills the space between attack and release, stretched by its share of the scale.
    const double d = 90.132 / (releaseStart - attackEnd) * (m_decaySamples / scaleSamples) * n;
    const double decayCoef = Coefficient(d, m_decayReleaseRatio);
    const double decayBase = (m_sustain - m_decayReleaseRatio) * (1.0 - decayCoef);
    for (int i = attackEnd; i < releaseStart; ++i) {
      y = std::max(m_sustain, y * decayCoef + decayBase);
      out[i] = y * amount;
    }
  }

  const double releaseCoef = Coefficient(r, m_decayReleaseRatio);
  const double releaseBase = (releaseCoef - 1.0) * m_decayReleaseRatio;
  for (int i = releaseStart; i < n; ++i) {
    y = std::max(0.0, y * releaseCoef + releaseBase);
    out[i] = y * amount;
  }

  // Both ends of the picture are pinned to zero.
  out[0] = 0.0;
  out[n - 1] = 0.0;
}
