// The voices' block rendering on the heaviest program: 64 (or 1) held voices of "Prophecy Pad" through
// the plug-in, effect units at their program settings, measured once the envelopes hold (8 s),
// as the instrument figures measure the chord. KV_RENDER_BENCH_PLUGIN may name another build's
// library to compare in the same run. For instruction counts of the measured blocks alone:
//   valgrind --tool=callgrind --toggle-collect='*RenderMeasuredBlocks*' build/tools/kv_bench
//     --no-figures --benchmark_filter=BM_PadChordHeld --benchmark_min_time=4x
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "harness/VstHost.h"

namespace {

constexpr int kBlockFrames = 512;
constexpr double kRate = 44100.0;
constexpr const char* kPadProgram = "Prophecy Pad";

// Kept out of line so that a profiler can count these blocks alone.
[[gnu::noinline]] void RenderMeasuredBlocks(harness::VstHost& host, int blocks) {
  for (int b = 0; b < blocks; ++b) host.ProcessFloat(kBlockFrames);
}

void BM_PadChordHeld(benchmark::State& state) {
  const char* other = std::getenv("KV_RENDER_BENCH_PLUGIN");
  harness::VstHost host;
  if (!host.Load(other && *other ? other : KV_PLUGIN_PATH)) {
    state.SkipWithError(("cannot load the plug-in: " + host.LastError()).c_str());
    return;
  }
  host.Start(kRate, kBlockFrames);
  const int program = host.ProgramNamed(kPadProgram);
  if (program < 0) {
    state.SkipWithError("the pad program is missing");
    return;
  }
  host.SetProgram(program);
  const std::int64_t at = host.SamplePosition();
  const int voices = static_cast<int>(state.range(0));
  for (int k = 0; k < voices; ++k)
    host.Schedule(harness::ScheduledEvent{at, 0x90, static_cast<std::uint8_t>(24 + k), 100});
  for (int b = 0; b < static_cast<int>(8.0 * kRate / kBlockFrames); ++b)
    host.ProcessFloat(kBlockFrames);
  constexpr int kBlocks = 10;
  for (auto _ : state) RenderMeasuredBlocks(host, kBlocks);
  state.counters["x_realtime"] = benchmark::Counter(
      kBlocks * kBlockFrames / kRate, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_PadChordHeld)->ArgName("voices")->Arg(64)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
