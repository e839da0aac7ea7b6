// What every instance shares (wavetables, curve bank, bitmaps, factory program states) is built
// once, by whichever instance comes first: instances created on two threads at once, while
// nothing is built yet, play and store exactly what an instance alone does, and so does one made
// while another plays. A program edited in one instance stays that instance's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "base/ParameterIds.h"
#include "harness/VstHost.h"
#include "tests/host/HostRig.h"
#include "tests/host/SignalMeasures.h"
#include "tests/support/Waiting.h"

namespace {

using harness::Precision;
using harness::ScheduledEvent;
using harness::VstHost;
using host_test::LoadInstrument;
using host_test::Peak;
namespace P = ParameterIndex;
using ParameterIndex::OscillatorParameter;
using Row = ParameterIndex::OscillatorRow;

constexpr int kBlock = 512;
constexpr int kBlocks = 60;
// A program with its first oscillator set to white noise (whose draws follow the generator the
// construction leaves), its second to a generated wavetable, the distortion on with a factory
// curve.
constexpr int kProgram = 97;
constexpr int kWaveform1 = OscillatorParameter(0, Row::kWaveform);
constexpr int kOn2 = OscillatorParameter(1, Row::kOnOff);
constexpr int kWaveform2 = OscillatorParameter(1, Row::kWaveform);
constexpr float kWhiteNoise = 8.0f / 40.0f;
constexpr float kWaveScape = 14.0f / 40.0f;

void Prepare(VstHost& host) {
  host.Start(44100.0, kBlock);
  host.SetProcessPrecision(Precision::Float64);
  host.SetProgram(kProgram);
  host.SetParameter(kWaveform1, kWhiteNoise);
  host.SetParameter(kOn2, 1.0f);
  host.SetParameter(kWaveform2, kWaveScape);
  host.SetParameter(P::kDistortionUnitOnOff, 1.0f);
  host.SetParameter(P::kDistortionType, 0.5f);
}

struct Render {
  std::vector<std::vector<double>> sound;
  std::vector<std::uint8_t> bank;  // every program's name and state, after the chord
  std::vector<std::string> names;  // every program's name, before any program change

  bool operator==(const Render&) const = default;
};

std::vector<std::string> ProgramNames(VstHost& host) {
  std::vector<std::string> names;
  for (int p = 0; p < host.NumPrograms(); ++p) names.push_back(host.ProgramNameIndexed(p).text);
  return names;
}

// Loads an instance (after `ready`, when given), then plays a chord.
Render Play(test_support::StartGate* ready) {
  VstHost host;
  if (ready) ready->ArriveAndWait();
  EXPECT_TRUE(LoadInstrument(host));
  if (!host.IsLoaded()) return {};
  Render out;
  out.names = ProgramNames(host);
  Prepare(host);
  for (std::uint8_t key : {48, 55, 64}) host.Schedule(ScheduledEvent{0, 0x90, key, 100});
  EXPECT_TRUE(host.Render(static_cast<std::int64_t>(kBlocks) * kBlock, Precision::Float64, out.sound));
  out.bank = host.GetChunk(false);
  return out;
}

TEST(SharedTables, InstancesMadeOnTwoThreadsAtOncePlayAsOneAlone) {
  const Render alone = Play(nullptr);
  ASSERT_EQ(alone.sound.size(), 2u);
  ASSERT_GT(Peak(alone.sound[0]), 0.01) << "the chord is silent";
  ASSERT_EQ(alone.names.size(), 128u);
  EXPECT_NE(alone.names[5], alone.names[6]);
  ASSERT_GT(alone.bank.size(), 128u * 5380u);

  for (int round = 0; round < 3; ++round) {
    test_support::StartGate ready(2);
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
  ASSERT_TRUE(LoadInstrument(keeper));
  Prepare(keeper);
  keeper.Schedule(ScheduledEvent{0, 0x90, 60, 100});
  const Render first = Play(nullptr);
  for (int b = 0; b < 8; ++b) keeper.ProcessDouble(kBlock);
  const Render later = Play(nullptr);
  EXPECT_EQ(later, first);
}

TEST(SharedTables, AProgramEditedInOneInstanceStaysInIt) {
  constexpr int kEdited = 5;
  VstHost untouched;
  ASSERT_TRUE(LoadInstrument(untouched));
  const std::vector<std::uint8_t> factoryBank = untouched.GetChunk(false);
  untouched.SetProgram(kEdited);
  const std::vector<std::uint8_t> factoryProgram = untouched.GetChunk(true);

  VstHost editing;
  ASSERT_TRUE(LoadInstrument(editing));
  editing.SetProgram(kEdited);
  editing.SetParameter(P::kOutputVolume, 0.125f);
  editing.SetProgramName("Edited");
  const std::vector<std::uint8_t> editedProgram = editing.GetChunk(true);
  ASSERT_NE(editedProgram, factoryProgram);
  // Storing the bank keeps the edit in the program's slot; leaving and coming back loads it.
  const std::vector<std::uint8_t> editedBank = editing.GetChunk(false);
  editing.SetProgram(kEdited + 1);
  editing.SetProgram(kEdited);
  EXPECT_EQ(editing.GetChunk(true), editedProgram);
  EXPECT_EQ(editing.ProgramName().text, "Edited");

  // Neither the edit nor its name reached the other instance, nor a new one.
  VstHost fresh;
  ASSERT_TRUE(LoadInstrument(fresh));
  for (VstHost* other : {&untouched, &fresh}) {
    other->SetProgram(kEdited + 1);
    other->SetProgram(kEdited);
    EXPECT_EQ(other->GetChunk(true), factoryProgram);
    EXPECT_NE(other->ProgramName().text, "Edited");
  }
  EXPECT_EQ(fresh.GetChunk(false), untouched.GetChunk(false));
  // A bank loaded into an instance replaces its slots only.
  ASSERT_EQ(fresh.SetChunk(editedBank, false), 1);
  EXPECT_EQ(fresh.GetChunk(true), editedProgram);
  untouched.SetProgram(0);
  fresh.SetProgram(0);
  EXPECT_EQ(untouched.GetChunk(false), factoryBank);
}

}  // namespace
