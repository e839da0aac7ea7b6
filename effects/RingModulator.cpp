#include "effects/RingModulator.h"

#include <cmath>

#include "core/StereoBuffer.h"

namespace Quarnholt {

RingModulator::RingModulator() = default;

RingModulator::~RingModulator() = default;

void RingModulator::SetSampleRate(double hz) {
  if (!(hz > 0.0)) return;
  AudioProcessingUnit::SetSampleRate(hz);
  for (PolyBLEP& c : m_carriers) c.SetSampleRate(hz);
  Retune();
}

void RingModulator::SetNormalisedFrequency(double v) {
  m_normalisedFrequency = v;
  Retune();
}

void RingModulator::Retune() {
  // Each carrier is divided by its own rate, so a carrier never sees another's.
  const double f = m_maxFrequencyHz * m_normalisedFrequency;
  double multiple = 1.0;
  for (PolyBLEP& c : m_carriers) {
    c.SetIncrement(f * multiple / c.SampleRate());
    multiple *= 2.0;
  }
}

void RingModulator::SetWaveform(double v) {
  // NaN selects the sine, like 0.
  const double x = v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0;
  m_waveformMode = static_cast<std::int32_t>(std::floor(x * 4.0 + 0.5));
  switch (m_waveformMode) {
    case kPulse:
      m_carriers[0].SetShape(PolyBLEP::kSquare);
      break;
    case kSaw:
      m_carriers[0].SetShape(PolyBLEP::kSawtooth);
      break;
    default:
      for (PolyBLEP& c : m_carriers) c.SetShape(PolyBLEP::kSine);
      break;
  }
}

template <std::int32_t Mode>
void RingModulator::ProcessFrames(double* left, double* right, int frames) {
  PolyBLEP& c1 = m_carriers[0];
  PolyBLEP& c2 = m_carriers[1];
  PolyBLEP& c3 = m_carriers[2];
  double m = m_smoothState;
  for (int i = 0; i < frames; ++i) {
    double c;
    if constexpr (Mode == kSine3) {
      const double v1 = c1.GetValue();
      const double v2 = c2.GetValue();
      const double v3 = c3.GetValue();
      c1.AdvancePhase();
      c2.AdvancePhase();
      c3.AdvancePhase();
      c = ((v2 - v1) + v3) * 0.3;
    } else {
      if constexpr (Mode == kSine2) {
        // The extra step doubles carrier 1's frequency; carrier 2 is stepped along with it.
        c1.AdvancePhase();
        c2.AdvancePhase();
      }
      c = c1.GetValue();
      c1.AdvancePhase();
    }
    m = m_smoothA * m + m_smoothB * m_amount;
    const double k = m * m_mix;
    left[i] = (1.0 - k) * left[i] + k * left[i] * c;
    right[i] = (1.0 - k) * right[i] + k * right[i] * c;
    AdvanceFade();
  }
  m_smoothState = m;
}

void RingModulator::Process(StereoBuffer& io, int frames) {
  if (IsSkipped()) return;
  if (m_normalisedFrequency == 0.0 || m_amount == 0.0) {
    // No carrier or no amount: the signal and the carriers stay as they are, but a fade begun
    // meanwhile still ends on time.
    AdvanceFade(frames);
    return;
  }
  switch (m_waveformMode) {
    case kSine2:
      ProcessFrames<kSine2>(io.left, io.right, frames);
      break;
    case kSine3:
      ProcessFrames<kSine3>(io.left, io.right, frames);
      break;
    default:
      // Sine, Pulse and Saw differ only in carrier 1's shape.
      ProcessFrames<kSine>(io.left, io.right, frames);
      break;
  }
}

}  // namespace Quarnholt
