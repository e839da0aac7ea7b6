#include "voice/PitchEnvelope.h"

#include <algorithm>
#include <cmath>

namespace Quarnholt {

PitchEnvelope::PitchEnvelope() = default;

PitchEnvelope::~PitchEnvelope() = default;

namespace {

constexpr double kAttackSeconds = PitchEnvelope::kAttackSeconds;

// The power curve's base and the fall's factor from its power (rise x power), at t seconds.
inline double FallBase(double t, double d) { return 1.0 - (t - kAttackSeconds) / d; }
inline double FallAt(double t, double fall, double d, double down) {
  return 1.0 + fall - down * t / (kAttackSeconds + d);
}

// The envelope's shape at t seconds; rise and exponent are worked out once for a run of frames.
inline double ShapeAt(double t, double rise, double d, double down, double exponent) {
  if (t < kAttackSeconds) return 1.0 + rise * t / kAttackSeconds - down * t / (kAttackSeconds + d);
  if (t < kAttackSeconds + d) {
    // Amount 0 (the usual case) needs no power curve.
    return FallAt(t, rise == 0.0 ? 0.0 : rise * std::pow(FallBase(t, d), exponent), d, down);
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
  const auto timeOf = [firstSample, sampleRateHz](int f) {
    return static_cast<double>(firstSample + static_cast<std::uint32_t>(f)) / sampleRateHz;
  };
  const bool rising = firstSample <= UINT32_MAX - static_cast<std::uint32_t>(frames);
  if (!rising || rise == 0.0) {
    for (int f = 0; f < frames; ++f) out[f] = ShapeAt(timeOf(f), rise, d, down, exponent);
    return;
  }
  // The times rise through the frames: the rise, the fall and the rest come one after another.
  // The fall's bases, their powers and the factors are taken in loops of their own, so the power
  // calls keep little across them.
  int f = 0;
  for (; f < frames && timeOf(f) < kAttackSeconds; ++f)
    out[f] = ShapeAt(timeOf(f), rise, d, down, exponent);
  const int fallStart = f;
  for (; f < frames && timeOf(f) < kAttackSeconds + d; ++f) out[f] = FallBase(timeOf(f), d);
  const int fallEnd = f;
  for (; f < frames; ++f) out[f] = ShapeAt(timeOf(f), rise, d, down, exponent);
  for (int g = fallStart; g < fallEnd; ++g) out[g] = std::pow(out[g], exponent);
  for (int g = fallStart; g < fallEnd; ++g) out[g] = FallAt(timeOf(g), rise * out[g], d, down);
}

void PitchEnvelope::RenderDisplay(double out[kDisplayPoints]) const {
  for (int i = 0; i < kDisplayPoints; ++i) {
    const double t = static_cast<double>(i) / kDisplayPoints * (kAttackSeconds + 2.0);
    const double y = Value(t) - 1.0;
    out[i] = y > 0.0 ? y / kAmountScale : y;
  }
}

}  // namespace Quarnholt
