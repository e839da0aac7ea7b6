// Cost of single effect units on a 512-frame stereo block, as multiples of real time at 44.1 kHz
// ("x_realtime"), set as the heaviest program sets them, each settled before measuring:
//   BM_RingModulator/<mode>: the ring modulator at 400 Hz, full amount (0 sine, 3 two steps per
//     frame, 4 three sines).
//   BM_DynShaper/<waveform>: the dynamic shaper in the boost-and-saturate mode, amount 0.5.
//   BM_BitCrusher: the distortion stage's bit crusher at 0.3 quantisation.
#include <benchmark/benchmark.h>

#include <cmath>

#include "base/StereoBuffer.h"
#include "effects/DistortionDataProvider.h"
#include "effects/DistortionStage.h"
#include "effects/DynShaper.h"
#include "effects/RingModulator.h"
#include "platform/iplug/DenormalGuard.h"

namespace {

constexpr int kBlockFrames = 512;
constexpr double kRate = 44100.0;

benchmark::Counter RealTimeMultiple() {
  return benchmark::Counter(kBlockFrames / kRate, benchmark::Counter::kIsIterationInvariantRate);
}

// A block of two different sines, refreshed before every run so the units never see their own
// output.
struct Signal {
  StereoBuffer source;
  StereoBuffer io;
  Signal() {
    source.Grow(kBlockFrames);
    io.Grow(kBlockFrames);
    for (int i = 0; i < kBlockFrames; ++i) {
      source.left[i] = 0.9 * std::sin(0.031 * i);
      source.right[i] = -0.6 * std::sin(0.017 * i + 0.4);
    }
  }
  StereoBuffer& Fresh() {
    for (int i = 0; i < kBlockFrames; ++i) {
      io.left[i] = source.left[i];
      io.right[i] = source.right[i];
    }
    return io;
  }
};

void BM_RingModulator(benchmark::State& state) {
  DenormalGuard guard;
  Quarnholt::RingModulator unit;
  unit.SetSampleRate(kRate);
  unit.SetNormalisedFrequency(0.1);
  unit.SetWaveform(static_cast<double>(state.range(0)) / 4.0);
  unit.SetAmount(1.0);
  Signal signal;
  for (int b = 0; b < 100; ++b) unit.Process(signal.Fresh(), kBlockFrames);
  for (auto _ : state) {
    unit.Process(signal.Fresh(), kBlockFrames);
    benchmark::DoNotOptimize(signal.io.left[kBlockFrames - 1]);
  }
  state.counters["x_realtime"] = RealTimeMultiple();
}
BENCHMARK(BM_RingModulator)->Arg(0)->Arg(3)->Arg(4);

void BM_DynShaper(benchmark::State& state) {
  DenormalGuard guard;
  Quarnholt::DynShaper unit;
  unit.SetSampleRate(kRate);
  unit.SetWaveform(static_cast<double>(state.range(0)) / 2.0);
  unit.SetMode(1.0);
  unit.SetAmount(0.5);
  Signal signal;
  for (int b = 0; b < 100; ++b) unit.Process(signal.Fresh(), nullptr, kBlockFrames);
  for (auto _ : state) {
    unit.Process(signal.Fresh(), nullptr, kBlockFrames);
    benchmark::DoNotOptimize(signal.io.left[kBlockFrames - 1]);
  }
  state.counters["x_realtime"] = RealTimeMultiple();
}
BENCHMARK(BM_DynShaper)->Arg(0)->Arg(1)->Arg(2);

void BM_BitCrusher(benchmark::State& state) {
  DenormalGuard guard;
  Quarnholt::DistortionDataProvider bank;
  DistortionStage stage(&bank);
  stage.SetSampleRate(kRate);
  stage.SetQuantization(0.3);
  Signal signal;
  for (auto _ : state) {
    stage.ProcessBitCrusher(signal.Fresh(), kBlockFrames);
    benchmark::DoNotOptimize(signal.io.left[kBlockFrames - 1]);
  }
  state.counters["x_realtime"] = RealTimeMultiple();
}
BENCHMARK(BM_BitCrusher);

}  // namespace
