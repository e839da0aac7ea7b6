// The 128 factory programs as a host meets them: their names and order, the start-up program,
// each program's stored state and what selecting it loads, and a bank saved and restored.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/ParameterIds.h"
#include "harness/VstHost.h"
#include "tests/host/HostRig.h"
#include "tests/host/SignalMeasures.h"
#include "tests/support/FactoryProgramNames.h"

using harness::VstHost;
using host_test::Double;
using host_test::LoadInstrument;
using host_test::U32;
namespace P = ParameterIndex;
using ParameterIndex::OscillatorParameter;
using Row = ParameterIndex::OscillatorRow;

namespace {

constexpr int kPrograms = 128;
constexpr int kParameters = P::kCount;
constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kBodyBytes = 4 + 512 * 8 + kParameters * 8;  // 5,380
constexpr std::size_t kCurveAt = 4;                                // within a body
constexpr std::size_t kValuesAt = 4 + 512 * 8;
constexpr std::size_t kHostNameChars = 23;  // what a host's 24-byte program name buffer shows
constexpr double kSubAmountMax = 1.259;

const auto& kNames = test_support::kFactoryProgramNames;

using Body = std::vector<std::uint8_t>;

// A program chunk's body: its header checked and taken off.
Body BodyOf(const std::vector<std::uint8_t>& chunk) {
  EXPECT_EQ(chunk.size(), kHeaderBytes + kBodyBytes);
  if (chunk.size() != kHeaderBytes + kBodyBytes) return {};
  EXPECT_EQ(U32(chunk, 0), 0x70666674u);
  EXPECT_EQ(U32(chunk, 4), 0x00010000u);
  return Body(chunk.begin() + kHeaderBytes, chunk.end());
}

double Value(const Body& body, int index) { return Double(body, kValuesAt + 8 * index); }
double Point(const Body& body, int point) { return Double(body, kCurveAt + 8 * point); }

struct BankEntry {
  std::string name;
  Body body;
};

// Every slot of a bank chunk; a malformed entry fails the test and ends the list.
std::vector<BankEntry> ParseBank(const std::vector<std::uint8_t>& bank) {
  std::vector<BankEntry> entries;
  if (bank.size() < kHeaderBytes) {
    ADD_FAILURE() << "bank of " << bank.size() << " bytes";
    return entries;
  }
  EXPECT_EQ(U32(bank, 0), 0x70666674u);
  EXPECT_EQ(U32(bank, 4), 0x00010000u);
  std::size_t at = kHeaderBytes;
  for (int slot = 0; slot < kPrograms; ++slot) {
    if (at + 4 > bank.size()) {
      ADD_FAILURE() << "bank ends before slot " << slot;
      return entries;
    }
    const std::size_t nameLength = U32(bank, at);
    at += 4;
    if (at + nameLength + 1 > bank.size()) {
      ADD_FAILURE() << "bank ends in slot " << slot;
      return entries;
    }
    BankEntry entry{std::string(bank.begin() + static_cast<std::ptrdiff_t>(at),
                                bank.begin() + static_cast<std::ptrdiff_t>(at + nameLength)),
                    {}};
    at += nameLength;
    EXPECT_EQ(bank[at], 1) << "slot " << slot << " not initialised";
    if (bank[at++] != 1 || at + kBodyBytes > bank.size()) return entries;
    entry.body.assign(bank.begin() + static_cast<std::ptrdiff_t>(at),
                      bank.begin() + static_cast<std::ptrdiff_t>(at + kBodyBytes));
    at += kBodyBytes;
    entries.push_back(std::move(entry));
  }
  // Then only the current program's trailer: the tag "QhP1" and an index below 128.
  EXPECT_EQ(at + 8, bank.size()) << "bytes after the last slot";
  if (at + 8 == bank.size()) {
    EXPECT_EQ(U32(bank, at), 0x31506851u);
    EXPECT_LT(U32(bank, at + 4), static_cast<std::uint32_t>(kPrograms));
  }
  return entries;
}

// The parameter defaults of a fresh value block, by parameter index.
std::array<double, kParameters> Defaults() {
  // Per oscillator, by index offset 0-20: on/off (oscillator 1 only), waveform, start phase,
  // tune, volume, saturation, pan, pitch, filter balance, cutoff, resonance, filter types left
  // and right, LFO rate, link, tempo sync, LFO waveform, LFO to volume, tune, filter, pan.
  const double oscillator[P::kOscillatorRowCount] = {1.0, 0.0,  0.5, 0.5, 1.0, 0.0, 0.5, 0.5, 0.0, 1.0, 0.0,
                                                     0.0, 0.75, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  const double upper[] = {
      0.01, 0.5,       0.2,       0.05, 0.2, 1.0,  1.0,            // volume envelope
      0.01, 0.5,       0.2,       0.05, 0.2, 1.0,  1.0, 0.0, 0.0,  // filter envelope
      0.3,                                                         // envelope shape
      0.0,  0.0,       0.0,       0.0,  0.0,                       // sub-oscillator
      0.5,  4.0 / 9.0, 1.0 / 6.0,                                  // transpose, note mode, bend range
      1.0,  0.0,       0.0,       0.0,  0.0,                       // pitch envelope
      0.0,  0.125,     0.0,                                        // unison, FM
      0.5,  0.5,       0.5,       0.5,                             // equaliser, sweep
      1.0,  0.0,       0.0,       0.5,  1.0,                       // distortion
      0.0,  0.0,       0.0,       0.0,  0.0,                       // dynamic shaper
      1.0,  1.0,       0.0,                                        // crusher, rate, gate
      1.0,  0.0,       0.0,       1.0,  0.0, 0.0,  0.0, 1.0,       // filter unit
      0.0,  0.0,       0.0,       0.0,  0.0, 0.25, 0.5,            // modulation effects
      0.0,  0.0,       1.0,       0.5,                             // tempo delay
      0.0,  0.0,       0.5,       0.0,  1.0, 0.0,  0.5,  // output, the never declared one among them
  };
  static_assert(sizeof upper / sizeof upper[0] == P::kLastNamed - P::kFirstAfterOscillators + 1);
  std::array<double, kParameters> values{};  // the reserved ones: 0
  for (int i = 0; i < P::kFirstAfterOscillators; ++i) {
    const auto row = P::OscillatorRowOf(i);
    values[i] = row == Row::kOnOff && P::OscillatorOf(i) > 0 ? 0.0 : oscillator[static_cast<int>(row)];
  }
  for (int i = P::kFirstAfterOscillators; i <= P::kLastNamed; ++i)
    values[i] = upper[i - P::kFirstAfterOscillators];
  return values;
}

using Changes = std::initializer_list<std::pair<int, double>>;

// The programs whose every value is published, as the defaults with their changes (by index).
struct Published {
  int program;
  Changes changes;
  Changes more;  // what a program adds to the program it starts from
};

constexpr double kSync5 = 5.0 / 9.0;
const Changes kElectronicKick = {{OscillatorParameter(0, Row::kWaveform), 0.125},
                                 {OscillatorParameter(0, Row::kVolume), 0.75},
                                 {OscillatorParameter(0, Row::kLfoTempoSync), kSync5},
                                 {OscillatorParameter(1, Row::kLfoTempoSync), kSync5},
                                 {OscillatorParameter(2, Row::kLfoTempoSync), kSync5},
                                 {P::kVolumeEnvelopeAttack, 0.0},
                                 {P::kVolumeEnvelopeDecay, 1.0},
                                 {P::kVolumeEnvelopeSustain, 0.0},
                                 {P::kVolumeEnvelopeRelease, 0.025},
                                 {P::kFilterEnvelopeAttack, 0.0},
                                 {P::kFilterEnvelopeDecay, 0.25},
                                 {P::kFilterEnvelopeSustain, 0.05},
                                 {P::kFilterEnvelopeRelease, 0.025},
                                 {P::kAdsrEnvelopeShape, 0.8},
                                 {P::kSubOscAmount, 0.25},
                                 {P::kSubOscClick, 0.4},
                                 {P::kNoteTransposeMode, kSync5},
                                 {P::kPitchEnvelopeAmount, 0.4},
                                 {P::kPitchEnvelopeDuration, 0.24},
                                 {P::kPitchEnvelopePower, 1.0},
                                 {P::kDistortionType, 20.0 / 41.0},
                                 {P::kLimitOutput, 1.0}};
const Changes kSawLead = {{OscillatorParameter(0, Row::kWaveform), 0.025},
                          {OscillatorParameter(1, Row::kWaveform), 0.025},
                          {OscillatorParameter(2, Row::kWaveform), 0.025},
                          {OscillatorParameter(1, Row::kVolume), 0.0},
                          {OscillatorParameter(2, Row::kVolume), 0.0},
                          {P::kVolumeEnvelopeAttack, 0.0},
                          {P::kVolumeEnvelopeDecay, 2e-05},
                          {P::kVolumeEnvelopeSustain, 1.0},
                          {P::kVolumeEnvelopeRelease, 0.1},
                          {P::kFilterEnvelopeAttack, 0.0},
                          {P::kFilterEnvelopeSustain, 0.5},
                          {P::kFilterEnvelopeRelease, 0.1},
                          {P::kNoteTransposeMode, 0.0},
                          {P::kPitchEnvelopeOnOff, 0.0},
                          {P::kDistortionUnitOnOff, 0.0},
                          {P::kRingModulationFrequency, 0.1},
                          {P::kPhaserFeedback, 0.5},
                          {P::kTempoDelayAmount, 0.075},
                          {P::kTempoDelayFeedback, 0.5},
                          {P::kTempoDelaySpread, 0.625}};

const Published kPublished[] = {
    {0,
     {{OscillatorParameter(0, Row::kLfoTempoSync), kSync5},
      {OscillatorParameter(1, Row::kLfoTempoSync), kSync5},
      {OscillatorParameter(2, Row::kLfoTempoSync), kSync5},
      {P::kVolumeEnvelopeAttack, 0.0},
      {P::kVolumeEnvelopeDecay, 0.25},
      {P::kVolumeEnvelopeSustain, 0.0},
      {P::kVolumeEnvelopeRelease, 0.005},
      {P::kFilterEnvelopeAttack, 0.0},
      {P::kFilterEnvelopeDecay, 0.25},
      {P::kFilterEnvelopeSustain, 0.0},
      {P::kFilterEnvelopeRelease, 0.005},
      {P::kAdsrEnvelopeShape, 0.5},
      {P::kSubOscClick, 0.1},
      {P::kPitchEnvelopeAmount, 0.2},
      {P::kPitchEnvelopeDuration, 0.25},
      {P::kPitchEnvelopePower, 0.75},
      {P::kLimitOutput, 1.0}},
     {}},
    {5, kElectronicKick, {}},
    {14, kElectronicKick, {{P::kDistortionAmount, 0.4}, {P::kFilterTransitionSpeed, 0.0}}},
    {99,
     {{OscillatorParameter(0, Row::kWaveform), 0.025},
      {OscillatorParameter(1, Row::kWaveform), 0.025},
      {OscillatorParameter(2, Row::kWaveform), 0.025},
      {OscillatorParameter(0, Row::kVolume), 0.5},
      {OscillatorParameter(1, Row::kOnOff), 1.0},
      {OscillatorParameter(1, Row::kVolume), 0.25},
      {OscillatorParameter(2, Row::kOnOff), 1.0},
      {OscillatorParameter(2, Row::kVolume), 0.25},
      {P::kNoteTransposeMode, 0.0},
      {P::kPitchEnvelopeOnOff, 0.0},
      {P::kDistortionUnitOnOff, 0.0}},
     {}},
    {100, kSawLead, {}},
    {109,
     kSawLead,
     {{OscillatorParameter(0, Row::kWaveform), 0.05},
      {OscillatorParameter(1, Row::kWaveform), 0.05},
      {OscillatorParameter(2, Row::kWaveform), 0.05}}},
    {127,
     {{OscillatorParameter(1, Row::kVolume), 0.0},
      {OscillatorParameter(2, Row::kVolume), 0.0},
      {P::kVolumeEnvelopeAttack, 0.05},
      {P::kVolumeEnvelopeSustain, 0.5},
      {P::kVolumeEnvelopeRelease, 0.1},
      {P::kFilterEnvelopeAttack, 0.05},
      {P::kFilterEnvelopeSustain, 0.5},
      {P::kFilterEnvelopeRelease, 0.1},
      {P::kNoteTransposeMode, 0.0},
      {P::kDistortionUnitOnOff, 0.0},
      {P::kFilterUnitOnOff, 0.0},
      {P::kFilterBalance, 1.0},
      {P::kFilterCutoffFrequency, 0.0}},
     {}},
};

// A fresh instance opened by a host without a transport: a tempo-synchronised LFO then runs at
// rate 0, which is what every factory program stores for one.
void OpenWithoutTempo(VstHost& host) {
  ASSERT_TRUE(LoadInstrument(host));
  host.SetTempo(0.0);
  host.Open();
}

// Whether two bodies hold the same curve and values, except the rate of an LFO that follows
// the host tempo (loading a program sets it from the tempo).
void ExpectSameState(const Body& loaded, const Body& stored, const std::string& what) {
  ASSERT_EQ(loaded.size(), kBodyBytes) << what;
  ASSERT_EQ(stored.size(), kBodyBytes) << what;
  EXPECT_EQ(U32(loaded, 0), 672u) << what;
  EXPECT_EQ(U32(stored, 0), 672u) << what;
  EXPECT_TRUE(std::equal(loaded.begin() + kCurveAt, loaded.begin() + kValuesAt,
                         stored.begin() + kCurveAt))
      << what << ": curve";
  for (int i = 0; i < kParameters; ++i) {
    const bool lfoRate = P::IsOscillatorParameter(i) && P::OscillatorRowOf(i) == Row::kLfoRate;
    const int sync = OscillatorParameter(P::OscillatorOf(i), Row::kLfoTempoSync);
    if (lfoRate && static_cast<int>(9.0 * Value(stored, sync) + 0.5) != 0) continue;
    EXPECT_EQ(Value(loaded, i), Value(stored, i)) << what << ": parameter " << i;
  }
}

}  // namespace

TEST(FactoryProgramHostTest, AFreshInstanceOffersTheProgramsAndPlaysTheFirst) {
  VstHost host;
  OpenWithoutTempo(host);
  ASSERT_EQ(host.NumPrograms(), kPrograms);
  EXPECT_EQ(host.GetProgram(), 0);
  for (int k = 0; k < kPrograms; ++k) {
    const auto shown = host.ProgramNameIndexed(k);
    EXPECT_EQ(shown.result, 1) << k;
    EXPECT_EQ(shown.text, std::string(kNames[k]).substr(0, kHostNameChars)) << k;
  }

  // The current values are program 0's: the host reads them, and a second instance that
  // switches to another program and back loads the same state from program 0's slot.
  const Body current = BodyOf(host.GetChunk(true));
  ASSERT_FALSE(current.empty());
  VstHost other;
  OpenWithoutTempo(other);
  other.SetProgram(1);
  other.SetProgram(0);
  EXPECT_EQ(BodyOf(other.GetChunk(true)), current);
  for (int i = 0; i < kParameters; ++i) {
    const double max = i == P::kSubOscAmount ? kSubAmountMax : 1.0;
    EXPECT_FLOAT_EQ(host.GetParameter(i), static_cast<float>(Value(current, i) / max)) << i;
  }

  // The full names are what the slots hold, as a bank chunk shows.
  const std::vector<BankEntry> bank = ParseBank(host.GetChunk(false));
  ASSERT_EQ(bank.size(), static_cast<std::size_t>(kPrograms));
  for (int k = 0; k < kPrograms; ++k) EXPECT_EQ(bank[k].name, kNames[k]) << k;
}

TEST(FactoryProgramHostTest, SelectingAProgramLoadsItsStoredState) {
  VstHost host;
  OpenWithoutTempo(host);
  // Taken before any program change: every slot holds the state it was built with (slot 0,
  // the current one, is first refreshed from the engine, which plays program 0).
  const std::vector<BankEntry> stored = ParseBank(host.GetChunk(false));
  ASSERT_EQ(stored.size(), static_cast<std::size_t>(kPrograms));

  std::vector<Body> loaded(kPrograms);
  for (int k = kPrograms - 1; k >= 0; --k) {
    host.SetProgram(k);
    ASSERT_EQ(host.GetProgram(), k);
    loaded[k] = BodyOf(host.GetChunk(true));
    ExpectSameState(loaded[k], stored[k].body, std::to_string(k) + " " + kNames[k]);
  }

  // The programs whose values are published hold exactly those, over a linear curve or, for
  // the two on curve type 20, over the same curve of their own.
  const std::array<double, kParameters> defaults = Defaults();
  for (const Published& p : kPublished) {
    std::array<double, kParameters> expected = defaults;
    for (const auto& [index, value] : p.changes) expected[index] = value;
    for (const auto& [index, value] : p.more) expected[index] = value;
    for (int i = 0; i < kParameters; ++i) {
      EXPECT_DOUBLE_EQ(Value(loaded[p.program], i), expected[i])
          << p.program << ": parameter " << i;
    }
  }
  for (int k : {0, 99, 100, 109, 127}) {
    for (int point = 0; point < 512; ++point) {
      ASSERT_NEAR(Point(loaded[k], point), -1.0 + 2.0 * point / 511.0, 1e-12)
          << k << ": " << point;
    }
  }
  EXPECT_TRUE(std::equal(loaded[5].begin(), loaded[5].begin() + kValuesAt, loaded[14].begin()));
  EXPECT_FALSE(std::equal(loaded[5].begin(), loaded[5].begin() + kValuesAt, loaded[0].begin()));
}

TEST(FactoryProgramHostTest, ABankRestoresEveryProgramAfterTheInstanceChanged) {
  VstHost host;
  ASSERT_TRUE(LoadInstrument(host));
  host.Start(44100.0, 512);
  std::vector<std::vector<std::uint8_t>> before(kPrograms);
  for (int k = 0; k < kPrograms; ++k) {
    host.SetProgram(k);
    before[k] = host.GetChunk(true);
    ASSERT_EQ(before[k].size(), kHeaderBytes + kBodyBytes) << k;
  }
  host.SetProgram(40);
  const auto bank = host.GetChunk(false);

  // Change a spread of programs in their slots (a program chunk loaded into the current
  // program is stored there), rename them, and leave another program current.
  for (int k = 3; k < kPrograms; k += 9) {
    host.SetProgram(k);
    host.SetParameter(P::kOutputVolume, 0.123f);
    host.SetParameter(P::kDistortionType, 0.9f);
    host.SetParameter(OscillatorParameter(0, Row::kWaveform), 0.7f);
    ASSERT_EQ(host.SetChunk(host.GetChunk(true), true), 1);
    host.SetProgramName("Changed " + std::to_string(k));
  }
  host.SetProgram(12);
  ASSERT_NE(host.GetChunk(true), before[12]);
  host.SetProgram(7);

  ASSERT_EQ(host.SetChunk(bank, false), 1);
  for (int k = 0; k < kPrograms; ++k) {
    host.SetProgram(k);
    EXPECT_EQ(host.GetChunk(true), before[k]) << k;
    EXPECT_EQ(host.ProgramNameIndexed(k).text, std::string(kNames[k]).substr(0, kHostNameChars))
        << k;
  }
}
