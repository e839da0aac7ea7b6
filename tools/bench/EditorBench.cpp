// Cost of the editor with all three pages built.
//   BM_EditorFullPaint: one paint of the whole synth page (what a first show or a page switch
//     costs), headless.
//   BM_EditorOpen: the built plug-in through the host harness: open the editor in a host window,
//     the first idle call (which paints and shows it), close. Needs an X display
//     (tests/with-xvfb.sh build/tools/kv_bench --benchmark_filter=Editor).
//   BM_EditorIdleAtRest: idle calls at 100 a second for two seconds with the editor open and
//     nothing changing; "core_percent" is the CPU time they add to the host's loop over the wall
//     time, "cpu_us_per_call" that time per idle call. Needs an X display.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <thread>

#include "core/KromVelto.h"
#include "harness/VstHost.h"
#include "harness/X11TestWindow.h"
#include "platform/iplug/IGraphicsWin.h"

namespace {

constexpr int kWidth = 1220;
constexpr int kHeight = 835;

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

void BM_EditorFullPaint(benchmark::State& state) {
  auto plug = std::make_unique<KromVelto>(nullptr);
  IGraphicsWin* g = plug->Graphics();
  for (int i = 0; i < KromVelto::kParameterCount; ++i) plug->HandleParamChange(i);
  for (auto _ : state) {
    g->SetAllControlsDirty();
    benchmark::DoNotOptimize(g->Redraw());
  }
}
BENCHMARK(BM_EditorFullPaint)->Unit(benchmark::kMillisecond);

// A host with the plug-in loaded and started, and its window, shared by the benchmarks that
// need one (made once, as a host would).
struct OpenHost {
  harness::X11TestWindow parent;
  harness::VstHost host;
  bool ready = false;
  std::string error;

  OpenHost() {
    if (!parent.Open(kWidth, kHeight)) {
      error = "no X display";
    } else if (!host.Load(KV_PLUGIN_PATH)) {
      error = "cannot load the plug-in: " + host.LastError();
    } else {
      host.Start(44100.0, 512);
      ready = true;
    }
  }
  bool Open(benchmark::State& state) {
    if (!ready) state.SkipWithError(error.c_str());
    return ready;
  }
};

OpenHost& SharedHost() {
  static OpenHost host;
  return host;
}

void BM_EditorOpen(benchmark::State& state) {
  OpenHost& h = SharedHost();
  if (!h.Open(state)) return;
  for (auto _ : state) {
    if (!h.host.EditorOpen(h.parent.ParentHandle())) {
      state.SkipWithError("the editor did not open");
      return;
    }
    h.host.EditorIdle();
    h.parent.Sync();
    h.host.EditorClose();
  }
}
BENCHMARK(BM_EditorOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EditorIdleAtRest(benchmark::State& state) {
  OpenHost& h = SharedHost();
  if (!h.Open(state)) return;
  if (!h.host.EditorOpen(h.parent.ParentHandle())) {
    state.SkipWithError("the editor did not open");
    return;
  }
  // Let the first paints pass.
  for (int i = 0; i < 20; ++i) {
    h.host.EditorIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  constexpr int kCalls = 200;
  // The host's loop: a call every 10 ms; the sleeping alone costs some CPU, which is not the
  // editor's, so it is measured first and taken off.
  auto loop = [&](bool idle) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ProcessCpuSeconds();
    for (int i = 0; i < kCalls; ++i) {
      if (idle) h.host.EditorIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return std::make_pair(ProcessCpuSeconds() - cpu, wall);
  };
  double percent = 0.0, perCall = 0.0;
  for (auto _ : state) {
    const auto [sleeping, sleepWall] = loop(false);
    const auto [used, wall] = loop(true);
    const double editor = used - sleeping * wall / sleepWall;
    percent = 100.0 * editor / wall;
    perCall = 1e6 * editor / kCalls;
  }
  state.counters["core_percent"] = percent;
  state.counters["cpu_us_per_call"] = perCall;
  h.host.EditorClose();
}
BENCHMARK(BM_EditorIdleAtRest)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
