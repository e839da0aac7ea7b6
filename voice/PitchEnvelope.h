// The pitch envelope shared by all voices: a fast rise to 1 + 20 x amount over 7 ms, a power-curve
// fall back to 1 over the duration, and a linear drift down to 1 - down over both. It keeps no
// state; each voice asks it with its own time since note on.
#pragma once

#include <cstdint>

namespace Quarnholt {

class PitchEnvelope {
 public:
  static constexpr double kAttackSeconds = 0.007;
  static constexpr double kAmountScale = 20.0;
  static constexpr double kPowerScale = 20.0;
  static constexpr double kMinPower = 0.002;
  static constexpr int kDisplayPoints = 198;

  PitchEnvelope();
  virtual ~PitchEnvelope();

  void SetBypassed(bool bypassed) { m_bypassed = bypassed; }
  void SetAmount(double amount) { m_amount = amount; }
  void SetDurationSeconds(double seconds) { m_durationSeconds = seconds; }
  // Stored as at least 0.002, so the fall is never a flat step.
  void SetPower(double power) { m_power = power > kMinPower ? power : kMinPower; }
  void SetDown(double down) { m_down = down; }

  bool IsBypassed() const { return m_bypassed; }
  double Amount() const { return m_amount; }
  double DurationSeconds() const { return m_durationSeconds; }
  double Power() const { return m_power; }
  double Down() const { return m_down; }

  // Frequency factor at t seconds since note on; 1.0 while bypassed.
  double Value(double tSeconds) const;
  // Value for `frames` frames from sample `firstSample` since note on, into out: frame f at
  // (firstSample + f) / sampleRateHz seconds, its sample counted as a 32-bit count wraps.
  void Values(std::uint32_t firstSample, int frames, double sampleRateHz, double* out) const;
  // Whether Value gives Value(t) for every time from t on: bypassed, or past the rise and fall.
  bool RestsFrom(double tSeconds) const {
    return m_bypassed || (tSeconds >= kAttackSeconds && tSeconds >= kAttackSeconds + m_durationSeconds);
  }

  // The editor's picture over the attack and 2 s: rises scaled by 1/20, falls as they are.
  void RenderDisplay(double out[kDisplayPoints]) const;

 private:
  bool m_bypassed = false;
  double m_durationSeconds = 0.1;
  double m_amount = 0.0;
  double m_power = 0.002;
  double m_down = 0.0;
};

}  // namespace Quarnholt
