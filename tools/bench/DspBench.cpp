// Cost per sample of one oscillator copy as a voice runs it: a PolyBLEP sawtooth, its filter pair
// and the volume envelope (plus, in the moving-cutoff runs, the filter envelope and the LFO that
// sweep the cutoff so the biquads recompute their coefficients every sample). The "per_sample"
// counter is the figure to compare: a voice has up to six such copies, and 64 voices may sound.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "voice/AdsrEnvelope.h"
#include "voice/Modulator.h"
#include "voice/OscFilterUnit.h"
#include "voice/PolyBLEP.h"

namespace {

constexpr int kBlockFrames = 512;

struct OscillatorChain {
  PolyBLEP osc;
  Quarnholt::OscFilterUnit filters;
  AdsrEnvelope volumeEnvelope{"Volume Envelope"};
  AdsrEnvelope filterEnvelope{"Filter Envelope"};
  Quarnholt::Modulator lfo;

  OscillatorChain(int leftType, int rightType) {
    osc.SetShape(PolyBLEP::kSawtooth);
    osc.SetIncrement(110.0 / 44100.0);
    filters.SetTypeLeft(leftType * 0.25);
    filters.SetTypeRight(rightType * 0.25);
    filters.SetBalanceTarget(0.5);
    for (AdsrEnvelope* env : {&volumeEnvelope, &filterEnvelope}) {
      env->SetTimeScale(0.2);
      env->SetAttack(0.05);
      env->SetDecay(0.5);
      env->SetSustain(0.6);
      env->SetRelease(0.3);
    }
    lfo.SetNormalisedRate(0.25);  // 5 Hz
  }

  // Restarts the envelopes so they never settle into a constant sustain.
  void Retrigger() {
    volumeEnvelope.Start();
    filterEnvelope.Start();
  }
};

void BM_OscillatorFilterPairEnvelope(benchmark::State& state) {
  const int leftType = static_cast<int>(state.range(0));
  const int rightType = static_cast<int>(state.range(1));
  const bool movingCutoff = state.range(2) != 0;
  OscillatorChain chain(leftType, rightType);
  chain.Retrigger();
  double out[kBlockFrames];
  int framesSinceStart = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBlockFrames; ++i) {
      const double x = chain.osc.GetValue();
      chain.osc.AdvancePhase();
      double cutoff = 0.6;
      if (movingCutoff) {
        const double l = chain.lfo.Tick();
        const double c = 0.6 * chain.filterEnvelope.NextSample();
        cutoff = std::clamp(c + c * l * 0.5, 0.0, 1.0);
      }
      out[i] = chain.filters.Process(x, cutoff, 0.4) * chain.volumeEnvelope.NextSample();
    }
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
    framesSinceStart += kBlockFrames;
    if (framesSinceStart >= 44100) {
      framesSinceStart = 0;
      chain.Retrigger();
    }
  }
  state.counters["per_sample"] = benchmark::Counter(
      kBlockFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Filter types: 0 Paul-Kellett low-pass, 1 Paul-Kellett high-pass, 3 Butterworth high-pass,
// 4 Butterworth low-pass. Left 0 / right 3 is the unit's initial pair.
BENCHMARK(BM_OscillatorFilterPairEnvelope)
    ->ArgNames({"left", "right", "moving"})
    ->Args({0, 3, 0})
    ->Args({0, 3, 1})
    ->Args({4, 3, 1})
    ->Args({0, 1, 1});

}  // namespace
