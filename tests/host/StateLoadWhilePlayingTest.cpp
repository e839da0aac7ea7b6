// A host that plays while its other thread saves and restores the state (undo, A/B compare):
// every load is read and made ready beside the audio thread, which waits for no more than the
// moment the prepared state is handed in.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>
#endif

#include "base/ParameterIds.h"
#include "harness/VstHost.h"
#include "tests/host/HostRig.h"

using harness::VstHost;
using host_test::LoadInstrument;
namespace P = ParameterIndex;
using ParameterIndex::OscillatorParameter;
using Row = ParameterIndex::OscillatorRow;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kBlock = 128;
constexpr double kRate = 44100.0;
constexpr int kCycles = 20;
constexpr double kBudgetMs = 2.0;
// Sanitized code runs several times slower than the instrument does: its times say nothing.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// True on the audio thread while it is inside a processing call.
thread_local bool tInBlock = false;

#if !defined(_WIN32)
double CpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// How long a thread has waited, ready to run, for a core (the scheduler's own account, read
// from the thread's open schedstat file); 0 where the kernel keeps none.
double RunDelayMs(int schedstat) {
  char text[128] = {};
  const ssize_t got = schedstat >= 0 ? pread(schedstat, text, sizeof text - 1, 0) : -1;
  unsigned long long running = 0, waiting = 0;
  if (got <= 0 || std::sscanf(text, "%llu %llu", &running, &waiting) != 2) return 0.0;
  return static_cast<double>(waiting) * 1e-6;
}

double OwnCpuMs() { return CpuMs(CLOCK_THREAD_CPUTIME_ID); }
#else
double RunDelayMs(int) { return 0.0; }
double OwnCpuMs() { return 0.0; }
#endif

}  // namespace

// Each block is held up by what the loading thread ran under the plug-in lock while the block
// waited for it: a thread CPU time, so a busy machine that takes a core away from the loader
// while it holds the lock does not make a block look late. The instrument takes its lock
// before it asks the host for MIDI and the time, so the block's first host callback marks the
// moment the lock was the block's. Until then the audio thread waits for the lock, or for a
// core once woken: the loader's CPU time over that span, less the audio thread's wait for a
// core (in which the loader may have worked outside the lock), is what it can have run under
// the lock. The block's own processing time, and the wall-clock times, are printed beside it.
// Windows (and wine) have no thread CPU clock finer than 10 ms: there, as in the sanitizer
// builds, the test checks the states alone.
TEST(StateLoadWhilePlayingTest, SavesAndLoadsNeverHoldABlockUpAndGiveTheStateBack) {
  VstHost host;
  ASSERT_TRUE(LoadInstrument(host));
  host.SetTempo(128.0);
  host.Start(kRate, kBlock);
  // An edited program with a synced LFO, current in a bank, as a song holds it.
  host.SetProgram(40);
  for (auto [index, value] : {std::pair{OscillatorParameter(0, Row::kLfoTempoSync), 0.6f},
                              {P::kFilterCutoffFrequency, 0.35f},
                              {P::kDistortionAmount, 0.7f},
                              {P::kOutputVolume, 0.6f}})
    host.SetParameter(index, value);
  ASSERT_TRUE(host.ProcessFloat(kBlock));  // the tempo reaches the synced LFO
  // Loaded once, as a song's bank is: the factory programs' synced LFOs then hold the rates of
  // the tempo, and a load gives back what was saved.
  ASSERT_EQ(host.SetChunk(host.GetChunk(false), false), 1);
  const auto bank = host.GetChunk(false);
  const auto program = host.GetChunk(true);
  ASSERT_FALSE(bank.empty());
  ASSERT_FALSE(program.empty());

  // What the audio thread sees of the block in progress, written on that thread only.
  Clock::time_point lockedAt{};
  double loaderCpuAtLock = 0.0;
  double runDelayAtLock = 0.0;
  int schedstat = -1;  // the audio thread's
  bool locked = false;
#if !defined(_WIN32)
  clockid_t loaderClock{};
  const auto loaderCpu = [&] { return CpuMs(loaderClock); };
#else
  const auto loaderCpu = [] { return 0.0; };
#endif
  host.SetCallbackObserver([&](vst::VstInt32) {
    if (!tInBlock || locked) return;
    locked = true;
    loaderCpuAtLock = loaderCpu();
    lockedAt = Clock::now();
    runDelayAtLock = RunDelayMs(schedstat);
  });

  std::mutex gateMutex;
  std::condition_variable gate;
  bool go = false;
  std::atomic<bool> loaderDone{false};
  std::vector<std::string> loaderFaults;
  std::thread loader([&] {
    {
      std::unique_lock lock(gateMutex);
      gate.wait(lock, [&] { return go; });
    }
    for (int cycle = 0; cycle < kCycles; ++cycle) {
      const auto fault = [&](const char* what) {
        loaderFaults.push_back("cycle " + std::to_string(cycle) + ": " + what);
      };
      host.GetChunk(false);
      if (host.SetChunk(bank, false) != 1) fault("the bank was refused");
      if (host.GetChunk(false) != bank) fault("the bank did not come back");
      host.SetProgram(cycle % 2 ? 100 : 17);
      host.SetProgram(40);
      host.GetChunk(true);
      if (host.SetChunk(program, true) != 1) fault("the program was refused");
      if (host.GetChunk(true) != program) fault("the program did not come back");
    }
    loaderDone = true;
  });
#if !defined(_WIN32)
  // Without the loader's clock every block would look held up; the test goes on to its end.
  if (pthread_getcpuclockid(loader.native_handle(), &loaderClock) != 0) {
    ADD_FAILURE() << "no CPU clock for the loading thread";
    loaderClock = CLOCK_THREAD_CPUTIME_ID;
  }
#endif

  struct Block {
    double heldMs;     // the loader's CPU time under the lock while the block waited for it
    double ownMs;      // the block's own CPU time
    double wallMs;
    double waitMs;     // wall time until the lock was the block's
    double delayMs;    // waiting for a core before it had the lock
  };
  std::vector<Block> blocks;
  blocks.reserve(1 << 16);
  bool callbackMissing = false;
  std::thread audio([&] {
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kBlock / kRate));
    Clock::time_point next = Clock::now();
    std::int64_t frame = 0;
    int note = 36;
#if !defined(_WIN32)
    schedstat = open("/proc/thread-self/schedstat", O_RDONLY);
#endif
    while (!loaderDone.load()) {
      if (frame % (kBlock * 8) == 0) {
        host.Schedule({{frame, 0x90, static_cast<std::uint8_t>(note), 100},
                       {frame + kBlock * 6, 0x80, static_cast<std::uint8_t>(note), 0}});
        note = note == 72 ? 36 : note + 5;
      }
      locked = false;
      const double ownBefore = OwnCpuMs();
      const double runDelayBefore = RunDelayMs(schedstat);
      const Clock::time_point start = Clock::now();
      const double loaderBefore = loaderCpu();
      tInBlock = true;
      const bool processed = host.ProcessFloat(kBlock);
      tInBlock = false;
      const Clock::time_point end = Clock::now();
      const double own = OwnCpuMs() - ownBefore;
      if (!processed || !locked) {
        callbackMissing = true;
        break;
      }
      const double delay = runDelayAtLock - runDelayBefore;
      const double underLock = std::max(0.0, loaderCpuAtLock - loaderBefore - delay);
      blocks.push_back({underLock, own, Ms(end - start), Ms(lockedAt - start), delay});
      frame += kBlock;
      if (blocks.size() == 8) {
        {
          std::lock_guard lock(gateMutex);
          go = true;
        }
        gate.notify_one();
      }
      // Real-time pace; a block that ran late is not made up for with a burst.
      next = std::max(next + period, Clock::now() - period);
      std::this_thread::sleep_until(next);
    }
#if !defined(_WIN32)
    if (schedstat >= 0) close(schedstat);
#endif
  });
  audio.join();
  if (!loaderDone.load()) {
    // The audio thread stopped early: let the loader run free.
    {
      std::lock_guard lock(gateMutex);
      go = true;
    }
    gate.notify_one();
  }
  loader.join();
  host.SetCallbackObserver(nullptr);

  ASSERT_FALSE(callbackMissing) << "a block failed, or asked the host for nothing";
  for (const std::string& f : loaderFaults) ADD_FAILURE() << f;
  EXPECT_EQ(host.GetChunk(false), bank) << "the state differs after the loads";
  EXPECT_EQ(host.GetChunk(true), program);

  const auto longest = [&](double Block::*field) {
    double m = 0.0;
    for (const Block& b : blocks) m = std::max(m, b.*field);
    return m;
  };
  std::printf("%zu blocks; longest: held up %.3f ms, own work %.3f ms, wall %.3f ms, lock wait %.3f ms, "
              "wait for a core %.3f ms\n",
              blocks.size(), longest(&Block::heldMs), longest(&Block::ownMs), longest(&Block::wallMs),
              longest(&Block::waitMs), longest(&Block::delayMs));
#if !defined(_WIN32)
  int late = 0;
  for (const Block& b : blocks) late += b.heldMs > kBudgetMs ? 1 : 0;
  if (!kSanitized) {
    EXPECT_EQ(late, 0) << "blocks held up by a save or load for more than " << kBudgetMs << " ms";
  }
#endif
}
