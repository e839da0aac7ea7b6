// Hosts call from several threads at once: a session loads and saves state on one thread while
// its audio thread keeps processing. Every such call must stay whole against the block, and the
// instrument must not call back into the host's audio-thread services from the session thread.
// Run under ThreadSanitizer as well (scripts/tsan.sh).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "base/ParameterIds.h"
#include "harness/VstHost.h"
#include "tests/host/HostRig.h"

using harness::VstHost;
using host_test::LoadInstrument;

namespace {

constexpr int kBlock = 128;

}  // namespace

TEST(ThreadedHostCallsTest, ChunksProgramsAndParametersFromOneThreadWhileAnotherProcesses) {
  VstHost host;
  ASSERT_TRUE(LoadInstrument(host));
  host.Start(44100.0, kBlock);
  const auto firstBank = host.GetChunk(false);
  const auto firstProgram = host.GetChunk(true);
  ASSERT_FALSE(firstBank.empty());

  // The audio thread: notes all the time, every sample checked.
  std::atomic<bool> stop{false};
  std::atomic<bool> badSample{false};
  std::atomic<int> blocks{0};
  std::atomic<bool> audioEnded{false};
  std::atomic<bool> processFailed{false};
  std::thread audio([&] {
    std::int64_t frame = 0;
    int note = 36;
    while (!stop.load()) {
      if (frame % (kBlock * 8) == 0) {
        host.Schedule({{frame, 0x90, static_cast<std::uint8_t>(note), 100},
                       {frame + kBlock * 6, 0x80, static_cast<std::uint8_t>(note), 0}});
        note = note == 72 ? 36 : note + 5;
      }
      if (!host.ProcessFloat(kBlock)) {
        processFailed = true;
        break;
      }
      for (int c = 0; c < 2; ++c)
        for (float x : host.FloatOutput(c))
          if (!std::isfinite(x) || std::fabs(x) > 3.1622777f) badSample = true;
      frame += kBlock;
      ++blocks;
    }
    audioEnded = true;
  });

  // The session thread: what a host does while it loads, saves, switches programs and follows
  // automation.
  std::uint32_t r = 12345;
  const auto next = [&r](std::uint32_t n) {
    r = r * 1664525u + 1013904223u;
    return (r >> 8) % n;
  };
  for (int round = 0; round < 60; ++round) {
    const auto bank = host.GetChunk(false);
    EXPECT_FALSE(bank.empty());
    EXPECT_EQ(host.SetChunk(round % 3 ? bank : firstBank, false), 1);
    host.SetProgram(static_cast<int>(next(128)));
    for (int i = 0; i < 8; ++i) {
      const int index = static_cast<int>(next(ParameterIndex::kCount));
      host.SetParameter(index, static_cast<float>(next(1001)) / 1000.0f);
      host.GetParameter(index);
      host.ParamDisplay(index);
    }
    const auto program = host.GetChunk(true);
    EXPECT_EQ(program.size(), firstProgram.size());
    EXPECT_EQ(host.SetChunk(round % 2 ? program : firstProgram, true), 1);
    host.ProgramName();
    host.SetProgramName("Session " + std::to_string(round));
  }
  // Let the audio thread run a while longer, then stop it.
  const int seen = blocks.load();
  while (blocks.load() < seen + 20 && !audioEnded.load()) std::this_thread::yield();
  stop = true;
  audio.join();
  EXPECT_FALSE(badSample.load());
  EXPECT_FALSE(processFailed.load());
  // A host fills its time record for its audio thread; asked from the session thread as well,
  // two threads write one record (and a host may read its tempo map where it has none).
  EXPECT_EQ(host.GetTimeOutsideProcessCount(), 0);
  EXPECT_GE(host.GetProgram(), 0);
  EXPECT_LT(host.GetProgram(), 128);
}
