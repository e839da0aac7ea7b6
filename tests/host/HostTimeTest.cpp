// Hosts fill their time information only for processing; asked at any other time they hand out
// whatever the record holds, and a host that already freed its session may hand out freed
// memory. The instrument asks only inside a block, so such garbage never reaches the sound.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/ParameterIds.h"
#include "harness/VstHost.h"
#include "tests/host/HostRig.h"

using harness::Precision;
using harness::VstHost;
using host_test::LoadInstrument;
namespace P = ParameterIndex;
using ParameterIndex::OscillatorParameter;
using Row = ParameterIndex::OscillatorRow;

namespace {

constexpr int kBlock = 256;

// Every host call that used to ask for the time outside a block, then a song restored and
// played, then stopped and closed. Answers what was played.
std::vector<std::vector<double>> SessionWithStaleTime(std::uint8_t fill, int* askedOutside) {
  std::vector<std::uint8_t> bank;
  {
    VstHost maker;
    if (!LoadInstrument(maker)) return {};
    maker.SetProgram(20);
    maker.SetParameter(OscillatorParameter(0, Row::kLfoTempoSync),
                       5.0f / 9.0f);  // LFO 1 and the delay follow the tempo
    maker.SetParameter(P::kTempoDelayAmount, 0.5f);
    bank = maker.GetChunk(false);
  }
  VstHost host;
  if (!LoadInstrument(host)) return {};
  host.SetTempo(132.0);
  host.SetStaleTimeFill(fill);
  host.Open();
  host.SetSampleRate(48000.0);
  host.SetBlockSize(kBlock);
  host.SetProgram(3);
  host.SetChunk(bank, false);
  host.SetChunk(host.GetChunk(true), true);
  host.Resume();
  host.Schedule({{0, 0x90, 45, 120}, {9000, 0x80, 45, 0}});
  std::vector<std::vector<double>> out;
  host.Render(24000, Precision::Float64, out);
  host.Suspend();  // mains off: some hosts have freed their session by now
  host.SetSampleRate(44100.0);
  *askedOutside = host.GetTimeOutsideProcessCount();
  return out;
}

}  // namespace

TEST(HostTimeTest, TheTimeIsAskedForOnlyInsideABlockSoStaleTimeNeverReachesTheSound) {
  int askedA = -1;
  int askedB = -1;
  const auto a = SessionWithStaleTime(0x00, &askedA);
  const auto b = SessionWithStaleTime(0x47, &askedB);  // a "valid" tempo of 4.8e35
  EXPECT_EQ(askedA, 0);
  EXPECT_EQ(askedB, 0);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_TRUE(a == b) << "the sound depends on what the host's time record held outside a block";
}

TEST(HostTimeTest, TheFirstBlockBringsTheTempoToSyncedLfos) {
  // Until a block is processed no tempo is known; the first block's tempo is then taken up, as
  // a later change of tempo would be.
  VstHost host;
  ASSERT_TRUE(LoadInstrument(host));
  host.SetTempo(90.0);
  host.Start(48000.0, kBlock);
  host.SetParameter(OscillatorParameter(2, Row::kLfoTempoSync), 0.0f);
  host.SetParameter(OscillatorParameter(1, Row::kLfoTempoSync), 0.0f);
  host.SetParameter(OscillatorParameter(0, Row::kLfoTempoSync), 5.0f / 9.0f);  // one cycle a beat
  host.SetParameter(OscillatorParameter(0, Row::kLfoRate), 0.42f);
  EXPECT_FLOAT_EQ(host.GetParameter(OscillatorParameter(0, Row::kLfoRate)),
                  0.42f);  // no tempo yet: the free rate stays
  ASSERT_TRUE(host.ProcessFloat(kBlock));
  EXPECT_FLOAT_EQ(host.GetParameter(OscillatorParameter(0, Row::kLfoRate)),
                  static_cast<float>(90.0 / 60.0 / 20.0));
  EXPECT_EQ(host.GetTimeOutsideProcessCount(), 0);
}
