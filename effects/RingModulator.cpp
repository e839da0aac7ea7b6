#include "effects/RingModulator.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

#include "base/StereoBuffer.h"
#include "platform/dsp/SimdLanes.h"
#include "voice/OscillatorRun.h"

namespace Quarnholt {

namespace {

using namespace SimdLanes;

// x (1 - k) + (x k) c of every frame at one weight k, frames side by side; with one buffer as
// both channels the right pass works on what the left pass wrote.
template <class V>
KV_LANES void MixSteadyRun(double* left, double* right, const double* carrier, int frames,
                           double k) {
  constexpr int kL = kLanes<V>;
  const double dry = 1.0 - k;
  int f = 0;
  if (left == right) {
    for (; f + kL <= frames; f += kL) {
      const V c = Load<V>(carrier + f);
      const V x = Load<V>(left + f);
      const V once = dry * x + (k * x) * c;
      Store(left + f, dry * once + (k * once) * c);
    }
    for (; f < frames; ++f) {
      const double once = dry * left[f] + (k * left[f]) * carrier[f];
      left[f] = dry * once + (k * once) * carrier[f];
    }
    return;
  }
  for (; f + kL <= frames; f += kL) {
    const V c = Load<V>(carrier + f);
    const V l = Load<V>(left + f);
    const V r = Load<V>(right + f);
    Store(left + f, dry * l + (k * l) * c);
    Store(right + f, dry * r + (k * r) * c);
  }
  for (; f < frames; ++f) {
    left[f] = dry * left[f] + (k * left[f]) * carrier[f];
    right[f] = dry * right[f] + (k * right[f]) * carrier[f];
  }
}

void MixSteadyPlain(double* left, double* right, const double* carrier, int frames, double k) {
  MixSteadyRun<V2>(left, right, carrier, frames, k);
}

#if KV_HAS_AVX2
KV_AVX2 void MixSteadyAvx2(double* left, double* right, const double* carrier, int frames,
                           double k) {
  MixSteadyRun<V4>(left, right, carrier, frames, k);
}
#endif

// The lanes' phase recurrence is a carrier's own wrap for a phase in [0, 1) and an increment in
// (0, 1); at amplitude 1 a sine carrier's value is the sine itself, whatever its increment.
bool RunsInLanes(const PolyBLEP& c) {
  const double p = c.Phase();
  const double d = c.Increment();
  return p >= 0.0 && p < 1.0 && d > 0.0 && d < 1.0 && c.Amplitude() == 1.0;
}

}  // namespace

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
bool RingModulator::CarrierInLanes(double* carrier, int frames) {
  namespace Run = OscillatorRun;
  static_assert(kPieceFrames <= Run::kMaxFrames);
  if constexpr (Mode == kSine3) {
    double phase[kCarrierCount];
    double increment[kCarrierCount];
    for (int c = 0; c < kCarrierCount; ++c) {
      if (!RunsInLanes(m_carriers[c])) return false;
      phase[c] = m_carriers[c].Phase();
      increment[c] = m_carriers[c].Increment();
    }
    static_assert(kCarrierCount == 3);
    Run::SteadySineMix(phase, increment, 0.3, frames, carrier);
    for (int c = 0; c < kCarrierCount; ++c) m_carriers[c].SetPhase(phase[c]);
    return true;
  } else if constexpr (Mode == kSine2) {
    // Carrier 1 takes two steps per frame and is read between them: the odd steps' phases.
    PolyBLEP& c1 = m_carriers[0];
    if (!RunsInLanes(c1)) return false;
    constexpr int kHalf = Run::kMaxFrames / 2;
    double p = c1.Phase();
    const double increment = c1.Increment();
    double phases[1][Run::kMaxFrames];
    double read[kHalf];
    for (int start = 0; start < frames; start += kHalf) {
      const int n = std::min(kHalf, frames - start);
      Run::SteadyPhases(1, &p, &increment, phases, 2 * n);
      for (int f = 0; f < n; ++f) read[f] = phases[0][2 * f + 1];
      Run::Sine(read, n, carrier + start);
    }
    c1.SetPhase(p);
    // Carrier 2 is only stepped along, once per frame.
    for (int f = 0; f < frames; ++f) m_carriers[1].AdvancePhase();
    return true;
  } else {
    PolyBLEP& c1 = m_carriers[0];
    if (!RunsInLanes(c1)) return false;
    const int shape = c1.Shape();
    const double increment = c1.Increment();
    const bool sine = shape == PolyBLEP::kSine;
    if (!sine && !(increment < 0.25 && Run::HasLanes(shape, c1.PulseWidth()))) return false;
    double p = c1.Phase();
    double phases[1][Run::kMaxFrames];
    Run::SteadyPhases(1, &p, &increment, phases, frames);
    if (sine) {
      Run::Sine(phases[0], frames, carrier);
    } else {
      // An offset of -0.0 adds nothing, not even to the sign of a zero.
      Run::PolyBlep(shape, phases[0], &increment, true, frames, c1.Amplitude(), c1.PulseWidth(),
                    -0.0, false, carrier);
    }
    c1.SetPhase(p);
    return true;
  }
}

template <std::int32_t Mode>
void RingModulator::CarrierFrameByFrame(double* carrier, int frames) {
  PolyBLEP& c1 = m_carriers[0];
  PolyBLEP& c2 = m_carriers[1];
  PolyBLEP& c3 = m_carriers[2];
  for (int i = 0; i < frames; ++i) {
    if constexpr (Mode == kSine3) {
      // Every carrier is a sine in this mode.
      const double v1 = c1.ValueOf<PolyBLEP::kSine>();
      const double v2 = c2.ValueOf<PolyBLEP::kSine>();
      const double v3 = c3.ValueOf<PolyBLEP::kSine>();
      c1.AdvancePhase();
      c2.AdvancePhase();
      c3.AdvancePhase();
      carrier[i] = ((v2 - v1) + v3) * 0.3;
    } else if constexpr (Mode == kSine2) {
      // The extra step doubles carrier 1's frequency; carrier 2 is stepped along with it.
      c1.AdvancePhase();
      c2.AdvancePhase();
      carrier[i] = c1.ValueOf<PolyBLEP::kSine>();
      c1.AdvancePhase();
    } else {
      carrier[i] = c1.GetValue();
      c1.AdvancePhase();
    }
  }
}

void RingModulator::MixMoving(double* left, double* right, const double* carrier, int frames) {
  const double bAmount = m_smoothB * m_amount;
  double m = m_smoothState;
  for (int i = 0; i < frames; ++i) {
    m = m_smoothA * m + bAmount;
    const double k = m * m_mix;
    const __m128d gain = _mm_set1_pd(k);
    const __m128d x = _mm_loadh_pd(_mm_load_sd(left + i), right + i);
    const __m128d dry = _mm_set1_pd(1.0 - k);
    const __m128d c = _mm_set1_pd(carrier[i]);
    __m128d out = _mm_add_pd(_mm_mul_pd(dry, x), _mm_mul_pd(_mm_mul_pd(gain, x), c));
    if (left == right) {
      // One buffer as both channels: the right pass works on what the left pass wrote.
      const __m128d first = _mm_unpacklo_pd(out, out);
      out = _mm_add_pd(_mm_mul_pd(dry, first), _mm_mul_pd(_mm_mul_pd(gain, first), c));
    }
    _mm_storel_pd(left + i, out);
    _mm_storeh_pd(right + i, out);
    AdvanceFade();
  }
  m_smoothState = m;
}

template <std::int32_t Mode>
void RingModulator::ProcessMode(double* left, double* right, int frames) {
  double carrier[kPieceFrames];
  for (int start = 0; start < frames; start += kPieceFrames) {
    const int n = std::min(kPieceFrames, frames - start);
    if (!CarrierInLanes<Mode>(carrier, n)) CarrierFrameByFrame<Mode>(carrier, n);
    // A settled amount outside a fade gives every frame the same weight.
    if (!IsFading() && StaysPut(m_smoothA * m_smoothState + m_smoothB * m_amount, m_smoothState)) {
      KV_SIMD_LANES(MixSteadyPlain, MixSteadyAvx2)(left + start, right + start, carrier, n,
                                                 m_smoothState * m_mix);
    } else {
      MixMoving(left + start, right + start, carrier, n);
    }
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
