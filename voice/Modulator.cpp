/*
 * Implements the LFO's rate bookkeeping and its block render. Every rate setter goes through
 * SetNormalisedRate, which derives the rate in Hz from the range and the per-sample increment from
 * the sample rate. These three values therefore agree whichever setter ran last. Run yields the
 * values repeated Tick calls would give, in three passes: the phase recurrence, the sines in bulk,
 * then depth, scale and polarity across SIMD lanes.
 */
#include "voice/Modulator.h"

#include <cmath>

#include "voice/OscillatorRun.h"

namespace Quarnholt {

Modulator::Modulator() : Modulator(20.0, 0.05, 1.0) {}

Modulator::Modulator(double rateRangeHz, double normalisedRate, double depth)
    : m_depth(depth), m_rateRangeHz(rateRangeHz) {
  SetNormalisedRate(normalisedRate);
}

Modulator::~Modulator() = default;

void Modulator::SetSampleRate(double hz) {
  AudioProcessingUnit::SetSampleRate(hz);
  // The normalised rate and range are kept, so only Hz and the increment are recomputed: at 1 Hz,
  // 44100 gives an increment of 1/44100.
  m_rateHz = m_normalisedRate * m_rateRangeHz;
  m_increment = m_rateHz / m_sampleRateHz;
}

void Modulator::Run(double* out, int frames) {
  if (frames <= 0) return;
  // Stopped and triangle LFOs fall back to Tick per frame; for stopped ones this also leaves
  // Output() at 0.
  if (m_bypassed || m_normalisedRate == 0.0 || m_depth == 0.0 || m_shape != kShapeSine) {
    for (int j = 0; j < frames; ++j) out[j] = Tick();
    return;
  }
  // The phase before each frame, then the sines of them all.
  const double increment = m_increment;
  double phase = m_phase;
  // The fast path needs phase and increment in [0, 1), so one subtraction wraps each step;
  // anything else goes through Wrap.
  if (phase >= 0.0 && phase < 1.0 && increment >= 0.0 && increment < 1.0) {
    // Every sum lies in [0, 2), where Wrap is at most one subtraction, and every phase in [0, 1).
    for (int j = 0; j < frames; ++j) {
      out[j] = phase;
      const double next = phase + increment;
      phase = next < 1.0 ? next : next - 1.0;
    }
    OscillatorRun::Sine(out, frames, out);
  } else {
    for (int j = 0; j < frames; ++j) {
      out[j] = SineOfCycles(phase);
      phase = Wrap(phase + increment);
    }
  }
  m_phase = phase;
  // Tick's scaling and polarity, as selects.
  const double depth = m_depth;
  const double scale = m_scale;
  const int polarity = m_polarity;
  SimdLanes::ForFrames(frames, [&](int j, auto type) {
    using T = decltype(type);
    const T zero = SimdLanes::Splat<T>(0.0);
    T o = SimdLanes::Load<T>(out + j) * depth * scale;
    if (polarity == kPolarityPositive)
      o = o < zero ? zero : o;
    else if (polarity == kPolarityNegative)
      o = o > zero ? zero : o;
    else if (polarity == kPolarityMagnitude)
      o = SimdLanes::Magnitude(o);
    SimdLanes::Store(out + j, o);
  });
  // Output() then holds the last frame's value, as after the same number of Ticks.
  m_output = out[frames - 1];
}

void Modulator::SetNormalisedRate(double v) {
  m_normalisedRate = v;
  m_rateHz = m_normalisedRate * m_rateRangeHz;
  m_increment = m_rateHz / m_sampleRateHz;
}

void Modulator::SetRateHz(double rateHz) { SetNormalisedRate(rateHz / m_rateRangeHz); }

// The normalised rate is kept, so the rate in Hz scales with the new range.
void Modulator::SetRateRangeHz(double rangeHz) {
  m_rateRangeHz = rangeHz;
  SetNormalisedRate(m_normalisedRate);
}

}  // namespace Quarnholt

std::string LfoWaveformName(double v) {
  static const char* const kNames[] = {"Sine", "Sine(Pos.)", "Sine(Neg.)", "Sine(Abs.)",
                                       "Sine(Inv.)"};
  // Rounds 4v to the nearest index: v 0.5 gives floor(2.5) = 2, "Sine(Neg.)". NaN fails the range
  // test and reads "Unknown".
  const double index = std::floor(4.0 * v + 0.5);
  if (!(index >= 0.0 && index <= 4.0)) return "Unknown";
  return kNames[static_cast<int>(index)];
}
