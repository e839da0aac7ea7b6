// Restoring what a host stored: a bank alone brings back the program that was current, and a
// loaded state gives the same values and sound whatever state the instance held before.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ParameterIds.h"
#include "harness/VstHost.h"
#include "tests/host/HostRig.h"

using harness::Precision;
using harness::VstHost;
using host_test::LoadInstrument;
using host_test::kLfo1Rate, host_test::kLfo1Link, host_test::kLfo1Sync;
using host_test::kLfo2Rate, host_test::kLfo2Link, host_test::kLfo2Sync;
using host_test::kLfo3Rate, host_test::kLfo3Link, host_test::kLfo3Sync;
namespace P = ParameterIndex;
using ParameterIndex::OscillatorParameter;
using Row = ParameterIndex::OscillatorRow;

namespace {

constexpr int kParameters = P::kCount;

void Start(VstHost& host) {
  ASSERT_TRUE(LoadInstrument(host));
  host.SetTempo(0.0);
  host.Start(44100.0, 256);
}

std::array<float, kParameters> Values(VstHost& host) {
  std::array<float, kParameters> v{};
  for (int i = 0; i < kParameters; ++i) v[i] = host.GetParameter(i);
  return v;
}

std::vector<std::vector<double>> Play(VstHost& host) {
  host.Schedule({{0, 0x90, 40, 120}, {6000, 0x80, 40, 0}, {7000, 0x90, 52, 90}, {12000, 0x80, 52, 0}});
  return host_test::Render(host, 16000);
}

}  // namespace

TEST(StateRestoreHostTest, ABankAloneRestoresTheCurrentProgramWithItsEdits) {
  // Saved with program 94 current and edited, as a song is; restored into a fresh instance
  // through the bank chunk alone, as hosts that never set the program on restore do.
  VstHost saved;
  Start(saved);
  saved.SetProgram(94);
  for (auto [index, value] : {std::pair{P::kOutputVolume, 0.61f},
                              {P::kFilterCutoffFrequency, 0.4f},
                              {OscillatorParameter(0, Row::kTune), 0.57f},
                              {P::kDistortionAmount, 0.8f}})
    saved.SetParameter(index, value);
  const auto bank = saved.GetChunk(false);
  const auto program = saved.GetChunk(true);
  const auto values = Values(saved);
  saved.Suspend();  // the song is played again from a stop
  saved.Resume();
  const auto sound = Play(saved);

  // A host restoring a song: the state first, then the set-up and the start.
  VstHost restored;
  ASSERT_TRUE(LoadInstrument(restored));
  restored.SetTempo(0.0);
  restored.Open();
  ASSERT_EQ(restored.SetChunk(bank, false), 1);
  restored.SetSampleRate(44100.0);
  restored.SetBlockSize(256);
  restored.Resume();
  EXPECT_EQ(restored.GetProgram(), 94);
  EXPECT_EQ(restored.ProgramName().text, saved.ProgramName().text);
  EXPECT_EQ(Values(restored), values);
  EXPECT_EQ(restored.GetChunk(true), program);
  EXPECT_TRUE(Play(restored) == sound) << "the restored song sounds different";
}

TEST(StateRestoreHostTest, BanksWithoutTheTrailerKeepTheReceiversProgramAndBadTrailersAreRefused) {
  VstHost saved;
  Start(saved);
  saved.SetProgram(5);
  const auto bank = saved.GetChunk(false);
  ASSERT_GT(bank.size(), 8u);
  const std::size_t trailer = bank.size() - 8;

  // As banks were stored before the trailer: every slot loads, the receiver's program stays.
  VstHost old;
  Start(old);
  old.SetProgram(2);
  ASSERT_EQ(old.SetChunk(std::vector<std::uint8_t>(bank.begin(), bank.begin() + trailer), false), 1);
  EXPECT_EQ(old.GetProgram(), 2);

  const auto with = [&](std::size_t at, std::uint8_t byte) {
    auto b = bank;
    b[at] = byte;
    return b;
  };
  auto longer = bank;
  longer.push_back(0);
  const std::vector<std::vector<std::uint8_t>> refused = {
      with(trailer, 'X'),                 // not our tag
      with(trailer + 3, '2'),             // a trailer version this build does not know
      with(trailer + 4, 128),             // no such program
      with(trailer + 7, 0x80),            // nor this
      std::vector<std::uint8_t>(bank.begin(), bank.end() - 4),  // cut inside the trailer
      longer,
  };
  VstHost receiver;
  Start(receiver);
  receiver.SetProgram(9);
  receiver.SetParameter(P::kOutputVolume, 0.3f);
  const auto before = receiver.GetChunk(false);
  for (std::size_t i = 0; i < refused.size(); ++i) {
    EXPECT_EQ(receiver.SetChunk(refused[i], false), 0) << i;
    EXPECT_EQ(receiver.GetProgram(), 9) << i;
    EXPECT_EQ(receiver.GetChunk(false), before) << i;
  }
}

TEST(StateRestoreHostTest, ALoadedStateGivesTheSameValuesWhateverStateCameBefore) {
  // Loaded states: free LFOs with their own rates and no link, then each LFO linked in turn.
  struct Loaded {
    const char* name;
    std::array<float, 3> rates;
    int link;  // the linked LFO's link parameter, 0 for none
  };
  const Loaded loaded[] = {{"unlinked", {0.3f, 0.7f, 0.9f}, 0},
                           {"LFO 1 linked", {0.45f, 0.45f, 0.45f}, kLfo1Link},
                           {"LFO 3 linked", {0.2f, 0.2f, 0.2f}, kLfo3Link}};
  // Prior states: no link, then each link on in turn.
  const int priorLinks[] = {0, kLfo1Link, kLfo2Link, kLfo3Link};
  const auto shape = [](VstHost& host, std::array<float, 3> rates, int link) {
    for (int index : {kLfo1Sync, kLfo2Sync, kLfo3Sync, kLfo1Link, kLfo2Link, kLfo3Link})
      host.SetParameter(index, 0.0f);
    host.SetParameter(kLfo1Rate, rates[0]);
    host.SetParameter(kLfo2Rate, rates[1]);
    host.SetParameter(kLfo3Rate, rates[2]);
    if (link) host.SetParameter(link, 1.0f);
  };

  for (const Loaded& l : loaded) {
    // The state as saved, and as a bank whose slot 0 holds a linked LFO and slot 1 the state.
    VstHost builder;
    Start(builder);
    builder.SetProgram(1);
    shape(builder, l.rates, l.link);
    const auto state = builder.GetChunk(true);
    ASSERT_EQ(builder.SetChunk(state, true), 1);  // kept in slot 1
    const auto want = Values(builder);
    for (int prior : priorLinks) {
      const std::string what = std::string(l.name) + " after link " + std::to_string(prior);
      builder.SetProgram(0);
      shape(builder, {0.1f, 0.5f, 0.8f}, prior);
      const auto bank = builder.GetChunk(false);

      VstHost host;
      Start(host);
      // Through the program form of the chunk.
      shape(host, {0.1f, 0.5f, 0.8f}, prior);
      ASSERT_EQ(host.SetChunk(state, true), 1) << what;
      EXPECT_EQ(Values(host), want) << what << ", program chunk";
      // Through a program change to a slot that holds the state.
      host.SetProgram(7);
      ASSERT_EQ(host.SetChunk(state, true), 1);
      host.SetProgram(0);
      shape(host, {0.1f, 0.5f, 0.8f}, prior);
      host.SetProgram(7);
      EXPECT_EQ(Values(host), want) << what << ", program change";
      // Through a bank, whose slots load one after the other.
      ASSERT_EQ(host.SetChunk(bank, false), 1) << what;
      host.SetProgram(1);
      EXPECT_EQ(Values(host), want) << what << ", bank";
      EXPECT_EQ(host.GetChunk(true), state) << what << ", the slot the bank stored";
    }
  }
}
