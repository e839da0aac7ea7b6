// Classic waveforms read at a phase, band-limited by polynomial corrections: a step residual
// (BLEP) at the jumps of the square, rectangle and sawtooth, a ramp residual (BLAMP) at the
// corners of the triangle. The object does not advance its own phase: the owner reads a value,
// then advances (AdvancePhase) with the increment it set.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <type_traits>

#include "platform/dsp/SimdLanes.h"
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
  // The corrected shapes (triangle, square, rectangle, sawtooth; 0 for any other) before the
  // amplitude, written once for a double (ValueAt's) and for a vector of lanes (the voices'
  // oscillator runs), with the same operations in the same order. Lanes need t in [0, 1), dt in
  // (0, 0.25) and, for the rectangle, w in (0, 1]: there their wrap is a select. The sine is not
  // here: each side has its own.
  template <class T, int Shape>
  static T CorrectedShape(T t, T dt, double w);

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
  // Frac for a double; for lanes x lies in [0, 2), where the select is the same.
  template <class T>
  static T Wrap(T x);
  // Residual around a jump at u = 0 (one increment dt either side): of a step (BLEP) or, Ramp,
  // of a corner (BLAMP).
  template <class T, bool Ramp>
  static T Residual(T u, T dt);
  template <class T>
  static T Blep(T u, T dt);
  template <class T>
  static T Blamp(T u, T dt);

  int m_shape = kSine;
  double m_sampleRateHz = 44100.0;
  double m_increment = 440.0 / 44100.0;  // cycles per sample
  double m_amplitude = 1.0;
  double m_pulseWidth = 0.5;  // fraction of the cycle at the high level
  double m_phase = 0.0;       // cycles, 0..1
  double m_outputOffset = 0.0;
};

// Lane vectors pass by value only inside code compiled for them: always inlined.

template <class T>
KV_LANES T PolyBLEP::Wrap(T x) {
  if constexpr (std::is_same_v<T, double>)
    return Frac(x);
  else
    return x < 1.0 ? x : x - 1.0;
}

// Both sides' quotient, then the side picks: in lanes the division is taken in every lane and
// only those near the jump keep it (skipping it costs more in mispredicted branches); a double
// away from both sides spares it.
template <class T, bool Ramp>
KV_LANES T PolyBLEP::Residual(T u, T dt) {
  const auto low = u < dt;
  const auto high = u > 1.0 - dt;
  if constexpr (std::is_same_v<T, double>) {
    if (!low && !high) return 0.0;
  }
  const T q = (low ? u : u - 1.0) / dt;
  const T x = low ? q - 1.0 : q + 1.0;
  T r;
  if constexpr (Ramp)
    r = x * x * x / 3.0;
  else
    r = x * x;
  return low ? -r : (high ? r : Quarnholt::SimdLanes::Splat<T>(0.0));
}

template <class T>
KV_LANES T PolyBLEP::Blep(T u, T dt) {
  return Residual<T, false>(u, dt);
}

template <class T>
KV_LANES T PolyBLEP::Blamp(T u, T dt) {
  return Residual<T, true>(u, dt);
}

template <class T, int Shape>
KV_LANES T PolyBLEP::CorrectedShape(T t, T dt, double w) {
  using Quarnholt::SimdLanes::Splat;
  if constexpr (Shape == kTriangle) {
    T y = 4.0 * t;
    y = y >= 3.0 ? y - 4.0 : (y > 1.0 ? 2.0 - y : y);
    return y + 4.0 * dt * (Blamp(Wrap(t + 0.25), dt) - Blamp(Wrap(t + 0.75), dt));
  } else if constexpr (Shape == kSquare) {
    return (t < 0.5 ? Splat<T>(1.0) : Splat<T>(-1.0)) + Blep(t, dt) - Blep(Wrap(t + 0.5), dt);
  } else if constexpr (Shape == kRectangle) {
    return (t < w ? Splat<T>(2.0 - 2.0 * w) : Splat<T>(-2.0 * w)) + Blep(t, dt) -
           Blep(Wrap(t + 1.0 - w), dt);
  } else if constexpr (Shape == kSawtooth) {
    const T u = Wrap(t + 0.5);
    return 2.0 * u - 1.0 - Blep(u, dt);
  } else {
    // Shape numbers nothing selects give silence.
    return Splat<T>(0.0);
  }
}

template <int Shape>
inline double PolyBLEP::ValueAt(double t, double dt, double amplitude, double w) {
  // The phase stays in [0, 1): the voices' own sine serves, far cheaper than the library's.
  if (dt >= 0.25) return amplitude * Quarnholt::Modulator::SineOfCycles(t);
  if constexpr (Shape == kSine)
    return amplitude * Quarnholt::Modulator::SineOfCycles(t);
  else
    return amplitude * CorrectedShape<double, Shape>(t, dt, w);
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
