// The instrument's headline figures, measured from the outside through the host harness on the
// thread's own CPU clock (one core), and printed beside the figures of the engine before its
// speed-up, measured the same way on the build machine:
//   64 voices holding a chord on the heaviest factory program with every effect on, x real time;
//   one voice of it, x real time; an idle instance (no note, tails died away), share of a core;
//   the first instance in the process and every later one, ms; what one more instance holds.
// With KV_BENCH_BEFORE_PLUGIN naming a library built from the commit before (c775307), that
// library is measured in the same run, which is the fairer comparison on a busy machine.
#include "InstrumentFigures.h"

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "harness/EffectSettings.h"
#include "harness/VstHost.h"

namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;

// Before the speed-up (commit c775307, this machine, RelWithDebInfo).
struct Figures {
  double chordRealTime = 0.0;
  double voiceRealTime = 0.0;
  double idleCorePercent = 0.0;
  double firstInstanceMs = 0.0;
  double laterInstanceMs = 0.0;
  double instanceMegabytes = 0.0;
};
constexpr Figures kBefore = {3.15, 64.5, 0.48, 86.0, 54.0, 20.94};

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double WallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::size_t HeapBytes() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

const char* g_pluginPath = KV_PLUGIN_PATH;  // the library being measured

std::unique_ptr<harness::VstHost> NewInstance() {
  auto host = std::make_unique<harness::VstHost>();
  if (!host->Load(g_pluginPath)) {
    std::fprintf(stderr, "cannot load the plug-in: %s\n", host->LastError().c_str());
    std::exit(1);
  }
  return host;
}

void HoldChord(harness::VstHost& host, int program, int voices) {
  host.SetProgram(program);
  harness::SwitchAllEffectsOn(host);
  const std::int64_t at = host.SamplePosition();
  for (int k = 0; k < voices; ++k)
    host.Schedule(harness::ScheduledEvent{at, 0x90, static_cast<std::uint8_t>(24 + k), 100});
}

// Seconds of audio per CPU second over `blocks` blocks; the best of five runs (a shared machine's
// other work lands in some of them).
double RealTimeMultiple(harness::VstHost& host, int blocks) {
  double best = 0.0;
  for (int run = 0; run < 5; ++run) {
    const double start = CpuSeconds();
    for (int b = 0; b < blocks; ++b) host.ProcessFloat(kBlock);
    const double spent = CpuSeconds() - start;
    best = std::max(best, blocks * kBlock / kRate / spent);
  }
  return best;
}

// The heaviest factory program (three oscillators with unison, both filters of each pair,
// sub-oscillator; among the few whose held notes cost most with every effect on); found by
// measuring every program when no program has that name.
constexpr const char* kHeaviestProgram = "Prophecy Pad";

int HeaviestProgram(harness::VstHost& probe, std::string& name) {
  if (const int named = probe.ProgramNamed(kHeaviestProgram); named >= 0) {
    name = kHeaviestProgram;
    return named;
  }
  int heaviest = 0;
  double most = 0.0;
  for (int p = 0; p < probe.NumPrograms(); ++p) {
    std::unique_ptr<harness::VstHost> host = NewInstance();
    host->Start(kRate, kBlock);
    HoldChord(*host, p, 4);
    for (int b = 0; b < 40; ++b) host->ProcessFloat(kBlock);
    const double start = CpuSeconds();
    for (int b = 0; b < 40; ++b) host->ProcessFloat(kBlock);
    const double spent = CpuSeconds() - start;
    if (spent > most) {
      most = spent;
      heaviest = p;
    }
  }
  name = probe.ProgramNameIndexed(heaviest).text;
  return heaviest;
}

void PrintLine(const char* what, double before, double now, const char* unit) {
  std::printf("  %-44s %10.2f %10.2f  %s\n", what, before, now, unit);
}

Figures Measure(std::string& name) {
  Figures now;
  // Construction first: nothing of the plug-in is loaded yet in this process.
  double start = WallSeconds();
  std::unique_ptr<harness::VstHost> first = NewInstance();
  now.firstInstanceMs = 1e3 * (WallSeconds() - start);
  constexpr int kLater = 8;
  std::vector<std::unique_ptr<harness::VstHost>> later;
  const std::size_t heapBefore = HeapBytes();
  start = WallSeconds();
  for (int i = 0; i < kLater; ++i) later.push_back(NewInstance());
  now.laterInstanceMs = 1e3 * (WallSeconds() - start) / kLater;
  // Opened and started, as a host keeps an instance on a track.
  for (auto& host : later) host->Start(kRate, kBlock);
  now.instanceMegabytes = static_cast<double>(HeapBytes() - heapBefore) / kLater / (1024.0 * 1024.0);
  later.clear();

  harness::VstHost& host = *first;
  const int program = HeaviestProgram(host, name);

  host.Start(kRate, kBlock);
  for (int b = 0; b < 400; ++b) host.ProcessFloat(kBlock);  // the start-up program at rest
  now.idleCorePercent = 100.0 / RealTimeMultiple(host, 400);

  // Held notes are measured once their envelopes hold: the pads' attacks and decays take seconds.
  constexpr int kHoldBlocks = static_cast<int>(8.0 * kRate / kBlock);
  HoldChord(host, program, 1);
  for (int b = 0; b < kHoldBlocks; ++b) host.ProcessFloat(kBlock);
  now.voiceRealTime = RealTimeMultiple(host, 200);
  host.Suspend();

  host.Start(kRate, kBlock);
  HoldChord(host, program, 64);
  for (int b = 0; b < kHoldBlocks; ++b) host.ProcessFloat(kBlock);
  now.chordRealTime = RealTimeMultiple(host, 80);
  host.Suspend();

  return now;
}

}  // namespace

// KV_BENCH_BEFORE_PLUGIN may name the library built from the commit before the speed-up; its
// figures are then measured in this run, after this build's, instead of the ones kept above.
void PrintInstrumentFigures() {
  std::string name;
  const Figures now = Measure(name);
  Figures before = kBefore;
  const char* beforePath = std::getenv("KV_BENCH_BEFORE_PLUGIN");
  if (beforePath != nullptr && *beforePath != '\0') {
    g_pluginPath = beforePath;
    std::string beforeName;
    before = Measure(beforeName);
    g_pluginPath = KV_PLUGIN_PATH;
  }
  std::printf("Instrument figures (one core, 44.1 kHz, %d-frame blocks), heaviest program: %s\n",
              kBlock, name.c_str());
  std::printf("  %-44s %10s %10s   (before: %s)\n", "", "before", "now",
              beforePath != nullptr && *beforePath != '\0' ? "measured in this run"
                                                         : "c775307, measured on the build machine");
  PrintLine("64 voices, every effect on", before.chordRealTime, now.chordRealTime, "x real time");
  PrintLine("1 voice, every effect on", before.voiceRealTime, now.voiceRealTime, "x real time");
  PrintLine("idle instance", before.idleCorePercent, now.idleCorePercent, "% of a core");
  PrintLine("first instance in the process", before.firstInstanceMs, now.firstInstanceMs, "ms");
  PrintLine("every later instance", before.laterInstanceMs, now.laterInstanceMs, "ms");
  PrintLine("memory of one more instance", before.instanceMegabytes, now.instanceMegabytes, "MB");
  std::fflush(stdout);
}
