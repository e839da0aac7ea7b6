// Low-frequency oscillator of a voice: a sine (or triangle) at a normalised rate of a rate range,
// optionally reduced to one half-wave or its magnitude, scaled by depth and sign.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "effects/AudioProcessingUnit.h"
#include "platform/dsp/SimdLanes.h"
#include "voice/SinePolynomial.h"

namespace Quarnholt {

class Modulator : public AudioProcessingUnit {
 public:
  static constexpr int kShapeSine = 0;
  static constexpr int kShapeTriangle = 3;

  static constexpr int kPolarityWhole = 0;
  static constexpr int kPolarityPositive = 1;  // negative half becomes 0
  static constexpr int kPolarityNegative = 2;  // positive half becomes 0
  static constexpr int kPolarityMagnitude = 3;

  // A voice's LFO: depth 1, 20 Hz range, normalised rate 0.05 (1 Hz).
  Modulator();
  ~Modulator() override;

  // Keeps the rate in Hz and recomputes the phase increment.
  void SetSampleRate(double hz) override;

  // Normalised rate 0..1 of the range; rate = v * range, increment = rate / sample rate.
  void SetNormalisedRate(double v);
  // Rate in Hz, stored as the normalised rate rateHz / range.
  void SetRateHz(double rateHz);
  void SetRateRangeHz(double rangeHz);
  void SetDepth(double depth) { m_depth = depth; }
  void SetScale(double scale) { m_scale = scale; }  // +1 or -1 (inverted)
  void SetShape(int shape) { m_shape = shape; }
  void SetPolarity(int polarity) { m_polarity = polarity; }

  // Note on: output and phase 0.
  void ResetState() {
    m_output = 0.0;
    m_phase = 0.0;
  }

  // One output value, then the phase advances. A bypassed LFO, or one at rate or depth 0, gives 0
  // and leaves its phase where it is.
  double Tick();
  // Tick for `frames` frames in a row, into out: the same numbers, with the phases' recurrence
  // first and the waves of all frames after it, in lanes.
  void Run(double* out, int frames);

  // For an LFO nothing listens to: the phase moves on as frames Ticks would move it (in one step,
  // so it may differ from theirs by a few rounding errors), and a listener added later hears the
  // LFO where it would have been; but no wave is computed and the output reads 0. A stopped LFO
  // (bypassed, rate or depth 0) keeps its phase, as in Tick.
  void Advance(int frames);

  // sin(2 pi cycles) for cycles in [0, 1), within 1e-13 of std::sin and several times cheaper:
  // the per-frame sines of the LFOs and the sub-oscillator are a large share of a voice's cost.
  // Exact 0 at 0 and 0.5; other finite inputs are reduced into [0, 1) first.
  static double SineOfCycles(double cycles);

  double Output() const { return m_output; }  // the last value produced
  double Depth() const { return m_depth; }
  double RateRangeHz() const { return m_rateRangeHz; }
  double NormalisedRate() const { return m_normalisedRate; }
  double RateHz() const { return m_rateHz; }
  double Phase() const { return m_phase; }          // cycles, 0..1
  double Increment() const { return m_increment; }  // cycles per sample
  double Scale() const { return m_scale; }
  int Shape() const { return m_shape; }
  int Polarity() const { return m_polarity; }

 protected:
  Modulator(double rateRangeHz, double normalisedRate, double depth);

 private:
  // Fractional part for phases (never negative here). A phase plus a normal increment lies in
  // [0, 2), where subtracting 1 is exact and gives the same value as the general form without
  // its long chain of conversions; the phase update is on every LFO's critical path.
  static double Wrap(double x) {
    if (x >= 0.0 && x < 2.0) return x < 1.0 ? x : x - 1.0;
    if (!(std::fabs(x) < 4.0e15)) return 0.0;  // not finite, or beyond the integer conversion
    const double f = x - static_cast<double>(static_cast<std::int64_t>(x));
    return f < 0.0 ? f + 1.0 : f;
  }

  double m_output = 0.0;
  double m_depth = 1.0;
  double m_rateRangeHz = 20.0;
  double m_normalisedRate = 0.05;  // 0..1 of the range
  double m_rateHz = 1.0;
  double m_phase = 0.0;      // cycles, 0..1
  double m_increment = 0.0;  // cycles per sample
  double m_scale = 1.0;
  int m_shape = kShapeSine;
  int m_polarity = kPolarityWhole;
};

inline double Modulator::Tick() {
  if (m_bypassed || m_normalisedRate == 0.0 || m_depth == 0.0) {
    // A stopped LFO must not leave its last value for readers of Output().
    m_output = 0.0;
    return 0.0;
  }
  if (m_shape == kShapeSine) {
    m_output = SineOfCycles(m_phase) * m_depth * m_scale;
  } else if (m_shape == kShapeTriangle) {
    const double p = Wrap(m_phase);
    const double t = p < 0.25 ? 4.0 * p : (p < 0.75 ? 2.0 - 4.0 * p : 4.0 * (p - 1.0));
    m_output = m_depth * m_scale * t;
  }
  switch (m_polarity) {
    case kPolarityPositive:
      if (m_output < 0.0) m_output = 0.0;
      break;
    case kPolarityNegative:
      if (m_output > 0.0) m_output = 0.0;
      break;
    case kPolarityMagnitude:
      m_output = std::fabs(m_output);
      break;
    default:
      break;
  }
  m_phase = Wrap(m_phase + m_increment);
  return m_output;
}

inline void Modulator::Advance(int frames) {
  m_output = 0.0;
  if (m_bypassed || m_normalisedRate == 0.0 || m_depth == 0.0 || frames <= 0) return;
  m_phase = Wrap(m_phase + frames * m_increment);
}

inline double Modulator::SineOfCycles(double cycles) {
  // Fold onto a quarter wave: u in [-0.5, 0.5) has the same sine, and sin(2 pi u) =
  // sign(u) sin(2 pi min(|u|, 0.5 - |u|)), whose argument x lies in [0, pi / 2]. The callers'
  // phases are already in [0, 1), so floor (a library call on plain x86-64) is rarely needed.
  double c = cycles;
  if (!(c >= 0.0 && c < 1.0)) c -= std::floor(c);
  const double u = c < 0.5 ? c : c - 1.0;
  const double a = std::fabs(u);
  const double x = 2.0 * std::numbers::pi * (a < 0.25 ? a : 0.5 - a);
  const double s = SinePolynomial(x);
  return u < 0.0 ? -s : s;
}

}  // namespace Quarnholt

// Name of an LFO waveform menu choice, index floor(4v + 0.5); "Unknown" outside 0..4.
std::string LfoWaveformName(double v);
