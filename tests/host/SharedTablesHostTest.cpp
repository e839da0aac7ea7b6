// What every instance shares (wavetables, curve bank, bitmaps) is built once, by whichever
// instance comes first: instances created on two threads at once, while nothing is built yet,
// play exactly what an instance alone plays, and so does one made while another plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "harness/VstHost.h"

namespace {

using harness::Precision;
using harness::ScheduledEvent;
using harness::VstHost;

constexpr int kBlock = 512;
constexpr int kBlocks = 60;
// A program with its first oscillator set to white noise (whose draws follow the generator the
// construction leaves), its second to a generated wavetable, the distortion on with a factory
// curve.
constexpr int kProgram = 97;
constexpr int kWaveform1 = 1;
constexpr int kOn2 = 21;
constexpr int kWaveform2 = 22;
constexpr float kWhiteNoise = 8.0f / 40.0f;
constexpr float kWaveScape = 14.0f / 40.0f;
constexpr int kDistortionOn = 100;
constexpr int kDistortionCurve = 102;

void Prepare(VstHost& host) {
  host.Start(44100.0, kBlock);
  host.SetProcessPrecision(Precision::Float64);
  host.SetProgram(kProgram);
  host.SetParameter(kWaveform1, kWhiteNoise);
  host.SetParameter(kOn2, 1.0f);
  host.SetParameter(kWaveform2, kWaveScape);
  host.SetParameter(kDistortionOn, 1.0f);
  host.SetParameter(kDistortionCurve, 0.5f);
}

using Render = std::vector<std::vector<double>>;

// Loads an instance (after `ready`, when given), then plays a chord.
Render Play(std::barrier<>* ready) {
  VstHost host;
  if (ready) ready->arrive_and_wait();
  if (!host.Load(KV_PLUGIN_PATH)) {
    ADD_FAILURE() << host.LastError();
    return {};
  }
  Prepare(host);
  for (std::uint8_t key : {48, 55, 64}) host.Schedule(ScheduledEvent{0, 0x90, key, 100});
  Render out;
  EXPECT_TRUE(host.Render(static_cast<std::int64_t>(kBlocks) * kBlock, Precision::Float64, out));
  return out;
}

TEST(SharedTables, InstancesMadeOnTwoThreadsAtOncePlayAsOneAlone) {
  const Render alone = Play(nullptr);
  ASSERT_EQ(alone.size(), 2u);
  double peak = 0.0;
  for (double v : alone[0]) peak = std::max(peak, std::fabs(v));
  ASSERT_GT(peak, 0.01) << "the chord is silent";

  for (int round = 0; round < 3; ++round) {
    std::barrier ready(2);
    Render first;
    Render second;
    std::thread a([&] { first = Play(&ready); });
    std::thread b([&] { second = Play(&ready); });
    a.join();
    b.join();
    EXPECT_EQ(first, alone) << "round " << round;
    EXPECT_EQ(second, alone) << "round " << round;
  }
}

TEST(SharedTables, AnInstanceMadeWhileAnotherPlaysPlaysTheSame) {
  // Keeps the library, and with it what is shared, loaded; its noise draws on this thread.
  VstHost keeper;
  ASSERT_TRUE(keeper.Load(KV_PLUGIN_PATH)) << keeper.LastError();
  Prepare(keeper);
  keeper.Schedule(ScheduledEvent{0, 0x90, 60, 100});
  const Render first = Play(nullptr);
  for (int b = 0; b < 8; ++b) keeper.ProcessDouble(kBlock);
  const Render later = Play(nullptr);
  EXPECT_EQ(later, first);
}

}  // namespace
