// Cost of the chain's recursions one at a time, on a 512-frame stereo block of noise (copied in
// each time, included), in the shapes the plug-in runs them ("per_frame" is the figure to
// compare):
//   BM_ChainsPairDirectFormI: two independent pairs of two Direct Form I sections each (the
//     main and sub sweeps side by side, or the equaliser's shelves beside its band).
//   BM_ChainsPairDirectFormII: one section beside a chain of two on Direct Form II (a filter
//     unit's two paths).
//   BM_PhaserBlock, BM_TempoDelayBlock: the phaser and the delay alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/StereoBuffer.h"
#include "effects/Phaser.h"
#include "effects/TempoDelay.h"
#include "platform/dsp/Biquad.h"
#include "platform/dsp/DirectForm.h"
#include "platform/iplug/DenormalGuard.h"

namespace {

constexpr int kFrames = 512;

benchmark::Counter PerFrame() {
  return benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::vector<double> Noise(int count, std::uint32_t seed) {
  std::vector<double> out(count);
  for (int i = 0; i < count; ++i) {
    seed = seed * 1664525u + 1013904223u;
    out[i] = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
  }
  return out;
}

// A stable resonant section (poles at radius r, angle w), numerator that of a low-pass.
Dsp::Biquad Section(double r, double w) {
  Dsp::Biquad c;
  c.a1 = -2.0 * r * std::cos(w);
  c.a2 = r * r;
  const double g = (1.0 + c.a1 + c.a2) / 4.0;
  c.b0 = g;
  c.b1 = 2.0 * g;
  c.b2 = g;
  return c;
}

template <class State>
void RunPairs(benchmark::State& state, int countA, int countB) {
  DenormalGuard guard;
  Dsp::Cascade ca, cb;
  ca.stageCount = countA;
  cb.stageCount = countB;
  for (int s = 0; s < countA; ++s) ca.stages[s] = Section(0.95 - 0.1 * s, 0.2 + 0.3 * s);
  for (int s = 0; s < countB; ++s) cb.stages[s] = Section(0.9 - 0.05 * s, 0.5 + 0.2 * s);
  State al[Dsp::kMaxStages], ar[Dsp::kMaxStages], bl[Dsp::kMaxStages], br[Dsp::kMaxStages];
  std::vector<double> l = Noise(kFrames, 1), r = Noise(kFrames, 2), l2 = Noise(kFrames, 3), r2 = Noise(kFrames, 4);
  const std::vector<double> src[4] = {l, r, l2, r2};
  for (auto _ : state) {
    std::copy(src[0].begin(), src[0].end(), l.begin());
    std::copy(src[1].begin(), src[1].end(), r.begin());
    std::copy(src[2].begin(), src[2].end(), l2.begin());
    std::copy(src[3].begin(), src[3].end(), r2.begin());
    Dsp::PairChain<State> a, b;
    a.left = l.data();
    a.right = r.data();
    b.left = l2.data();
    b.right = r2.data();
    a.Add(ca, al, ar);
    b.Add(cb, bl, br);
    Dsp::RunChainsPair(a, b, kFrames);
    benchmark::DoNotOptimize(l.data());
    benchmark::DoNotOptimize(l2.data());
  }
  state.counters["per_frame"] = PerFrame();
}

void BM_ChainsPairDirectFormI(benchmark::State& state) { RunPairs<Dsp::DirectFormI>(state, 2, 2); }
BENCHMARK(BM_ChainsPairDirectFormI);

void BM_ChainsPairDirectFormII(benchmark::State& state) { RunPairs<Dsp::DirectFormII>(state, 1, 2); }
BENCHMARK(BM_ChainsPairDirectFormII);

void BM_PhaserBlock(benchmark::State& state) {
  DenormalGuard guard;
  Quarnholt::Phaser phaser;
  phaser.SetSampleRate(44100.0);
  phaser.SetDepth(0.7);
  phaser.SetFeedback(0.6);
  phaser.SetRate(0.3);
  StereoBuffer io;
  io.Grow(kFrames);
  const std::vector<double> l = Noise(kFrames, 5), r = Noise(kFrames, 6);
  std::copy(l.begin(), l.end(), io.left);
  std::copy(r.begin(), r.end(), io.right);
  for (auto _ : state) {
    phaser.Process(io, kFrames);
    benchmark::DoNotOptimize(io.left);
  }
  state.counters["per_frame"] = PerFrame();
}
BENCHMARK(BM_PhaserBlock);

void BM_TempoDelayBlock(benchmark::State& state) {
  DenormalGuard guard;
  Quarnholt::TempoDelay delay;
  delay.SetSampleRate(44100.0);
  delay.GrowLines(kFrames);
  delay.ClearLines();
  delay.SetAmount(0.5);
  delay.SetFeedback(0.5);
  delay.SetDamping(0.5);
  delay.SetSpread(0.5);
  delay.RefreshBeatLength(120.0);
  const std::vector<double> srcL = Noise(kFrames, 7), srcR = Noise(kFrames, 8);
  std::vector<double> l = srcL, r = srcR;
  for (auto _ : state) {
    std::copy(srcL.begin(), srcL.end(), l.begin());
    std::copy(srcR.begin(), srcR.end(), r.begin());
    delay.ProcessBlock(l.data(), r.data(), kFrames);
    benchmark::DoNotOptimize(l.data());
  }
  state.counters["per_frame"] = PerFrame();
}
BENCHMARK(BM_TempoDelayBlock);

}  // namespace
