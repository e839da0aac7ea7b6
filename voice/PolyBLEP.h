// Classic waveforms read at a phase, band-limited by polynomial corrections: a step residual
// (BLEP) at the jumps of the square, rectangle and sawtooth, a ramp residual (BLAMP) at the
// corners of the triangle. The object does not advance its own phase: the owner reads a value,
// then advances (AdvancePhase) with the increment it set.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

#include "voice/Modulator.h"

class PolyBLEP {
 public:
  static constexpr int kSine = 0;
  static constexpr int kTriangle = 2;
  static constexpr int kSquare = 3;
  static constexpr int kRectangle = 4;  // pulse of width PulseWidth, zero mean
  static constexpr int kSawtooth = 5;

  PolyBLEP();
  virtual ~PolyBLEP();

  // The sample at the current phase, times the amplitude; the phase is unchanged. From an
  // increment of 0.25 (a quarter of the sample rate) up every shape is a plain sine.
  double GetValue() const;
  // GetValue for a shape known where it is called, so that a loop over one shape's samples
  // carries no dispatch; the same numbers. The shape must be the one set.
  template <int Shape>
  double ValueOf() const {
    return ValueAt<Shape>(m_phase, m_increment, m_amplitude, m_pulseWidth);
  }
  // ValueOf at a given phase and increment (cycles, cycles per sample), amplitude and pulse
  // width, for runs that keep the phases apart from the object.
  template <int Shape>
  static double ValueAt(double t, double dt, double amplitude, double w);

  // phase += increment, wrapped into [0, 1).
  void AdvancePhase() { m_phase = Frac(m_phase + m_increment); }

  void SetShape(int shape) { m_shape = shape; }
  void SetSampleRate(double hz) { m_sampleRateHz = hz; }
  void SetIncrement(double cyclesPerSample) { m_increment = cyclesPerSample; }
  void SetAmplitude(double amplitude) { m_amplitude = amplitude; }
  void SetPulseWidth(double width) { m_pulseWidth = width; }
  void SetPhase(double cycles) { m_phase = cycles; }
  // Not applied by GetValue: owners add it to bring a narrow pulse's levels to +1 and -1.
  void SetOutputOffset(double offset) { m_outputOffset = offset; }

  int Shape() const { return m_shape; }
  double SampleRate() const { return m_sampleRateHz; }
  double Increment() const { return m_increment; }
  double Amplitude() const { return m_amplitude; }
  double PulseWidth() const { return m_pulseWidth; }
  double Phase() const { return m_phase; }
  double OutputOffset() const { return m_outputOffset; }

 private:
  // Phases plus an increment or an offset lie in [0, 2), where subtracting 1 gives the same
  // numbers as the general form without its conversions, which sit on the phase's critical path.
  static double Frac(double x) {
    if (x >= 0.0 && x < 2.0) return x < 1.0 ? x : x - 1.0;
    const double f = x - static_cast<double>(static_cast<std::int64_t>(x));
    return f < 0.0 ? f + 1.0 : f;
  }
  // Step residual around a jump at u = 0 (one increment dt either side).
  static double Blep(double u, double dt);
  // Ramp residual around a corner at u = 0.
  static double Blamp(double u, double dt);

  int m_shape = kSine;
  double m_sampleRateHz = 44100.0;
  double m_increment = 440.0 / 44100.0;  // cycles per sample
  double m_amplitude = 1.0;
  double m_pulseWidth = 0.5;  // fraction of the cycle at the high level
  double m_phase = 0.0;       // cycles, 0..1
  double m_outputOffset = 0.0;
};

inline double PolyBLEP::Blep(double u, double dt) {
  if (u < dt) {
    const double x = u / dt - 1.0;
    return -x * x;
  }
  if (u > 1.0 - dt) {
    const double x = (u - 1.0) / dt + 1.0;
    return x * x;
  }
  return 0.0;
}

inline double PolyBLEP::Blamp(double u, double dt) {
  if (u < dt) {
    const double x = u / dt - 1.0;
    return -x * x * x / 3.0;
  }
  if (u > 1.0 - dt) {
    const double x = (u - 1.0) / dt + 1.0;
    return x * x * x / 3.0;
  }
  return 0.0;
}

template <int Shape>
inline double PolyBLEP::ValueAt(double t, double dt, double amplitude, double w) {
  // The phase stays in [0, 1): the voices' own sine serves, far cheaper than the library's.
  if (dt >= 0.25) return amplitude * Quarnholt::Modulator::SineOfCycles(t);
  double y;
  if constexpr (Shape == kSine) {
    y = Quarnholt::Modulator::SineOfCycles(t);
  } else if constexpr (Shape == kTriangle) {
    y = 4.0 * t;
    if (y >= 3.0) {
      y -= 4.0;
    } else if (y > 1.0) {
      y = 2.0 - y;
    }
    y += 4.0 * dt * (Blamp(Frac(t + 0.25), dt) - Blamp(Frac(t + 0.75), dt));
  } else if constexpr (Shape == kSquare) {
    y = (t < 0.5 ? 1.0 : -1.0) + Blep(t, dt) - Blep(Frac(t + 0.5), dt);
  } else if constexpr (Shape == kRectangle) {
    y = (t < w ? 2.0 - 2.0 * w : -2.0 * w) + Blep(t, dt) - Blep(Frac(t + 1.0 - w), dt);
  } else if constexpr (Shape == kSawtooth) {
    const double u = Frac(t + 0.5);
    y = 2.0 * u - 1.0 - Blep(u, dt);
  } else {
    // Shape numbers nothing selects give silence.
    y = 0.0;
  }
  return amplitude * y;
}

inline double PolyBLEP::GetValue() const {
  switch (m_shape) {
    case kSine:
      return ValueOf<kSine>();
    case kTriangle:
      return ValueOf<kTriangle>();
    case kSquare:
      return ValueOf<kSquare>();
    case kRectangle:
      return ValueOf<kRectangle>();
    case kSawtooth:
      return ValueOf<kSawtooth>();
    default:
      return ValueOf<-1>();
  }
}
