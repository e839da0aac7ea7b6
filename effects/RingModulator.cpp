#include "effects/RingModulator.h"

#include <emmintrin.h>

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

template <std::int32_t Mode, bool Steady>
void RingModulator::ProcessFrames(double* left, double* right, int frames) {
  PolyBLEP& c1 = m_carriers[0];
  PolyBLEP& c2 = m_carriers[1];
  PolyBLEP& c3 = m_carriers[2];
  const double bAmount = m_smoothB * m_amount;
  double m = m_smoothState;
  double k = m * m_mix;
  for (int i = 0; i < frames; ++i) {
    double c;
    if constexpr (Mode == kSine3) {
      // Every carrier is a sine in this mode.
      const double v1 = c1.ValueOf<PolyBLEP::kSine>();
      const double v2 = c2.ValueOf<PolyBLEP::kSine>();
      const double v3 = c3.ValueOf<PolyBLEP::kSine>();
      c1.AdvancePhase();
      c2.AdvancePhase();
      c3.AdvancePhase();
      c = ((v2 - v1) + v3) * 0.3;
    } else if constexpr (Mode == kSine2) {
      // The extra step doubles carrier 1's frequency; carrier 2 is stepped along with it.
      c1.AdvancePhase();
      c2.AdvancePhase();
      c = c1.ValueOf<PolyBLEP::kSine>();
      c1.AdvancePhase();
    } else {
      c = c1.GetValue();
      c1.AdvancePhase();
    }
    if constexpr (!Steady) {
      m = m_smoothA * m + bAmount;
      k = m * m_mix;
    }
    const __m128d gain = _mm_set1_pd(k);
    const __m128d x = _mm_loadh_pd(_mm_load_sd(left + i), right + i);
    const __m128d dry = _mm_set1_pd(1.0 - k);
    const __m128d carrier = _mm_set1_pd(c);
    __m128d out = _mm_add_pd(_mm_mul_pd(dry, x), _mm_mul_pd(_mm_mul_pd(gain, x), carrier));
    if (left == right) {
      // One buffer as both channels: the right pass works on what the left pass wrote.
      const __m128d first = _mm_unpacklo_pd(out, out);
      out = _mm_add_pd(_mm_mul_pd(dry, first), _mm_mul_pd(_mm_mul_pd(gain, first), carrier));
    }
    _mm_storel_pd(left + i, out);
    _mm_storeh_pd(right + i, out);
    if constexpr (!Steady) AdvanceFade();
  }
  m_smoothState = m;
}

template <std::int32_t Mode>
void RingModulator::ProcessMode(double* left, double* right, int frames) {
  // A settled amount outside a fade gives every frame the same weight.
  if (!IsFading() && StaysPut(m_smoothA * m_smoothState + m_smoothB * m_amount, m_smoothState)) {
    ProcessFrames<Mode, true>(left, right, frames);
  } else {
    ProcessFrames<Mode, false>(left, right, frames);
  }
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
      ProcessMode<kSine2>(io.left, io.right, frames);
      break;
    case kSine3:
      ProcessMode<kSine3>(io.left, io.right, frames);
      break;
    default:
      // Sine, Pulse and Saw differ only in carrier 1's shape.
      ProcessMode<kSine>(io.left, io.right, frames);
      break;
  }
}

}  // namespace Quarnholt
