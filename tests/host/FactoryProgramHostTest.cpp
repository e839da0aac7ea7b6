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

#include "harness/VstHost.h"
#include "tests/host/HostRig.h"
#include "tests/host/SignalMeasures.h"
#include "tests/support/FactoryProgramNames.h"

using harness::VstHost;
using host_test::Double;
using host_test::LoadInstrument;
using host_test::U32;

namespace {

constexpr int kPrograms = 128;
constexpr int kParameters = 160;
constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kBodyBytes = 4 + 512 * 8 + kParameters * 8;  // 5,380
constexpr std::size_t kCurveAt = 4;                                // within a body
constexpr std::size_t kValuesAt = 4 + 512 * 8;
constexpr std::size_t kHostNameChars = 23;  // what a host's 24-byte program name buffer shows
constexpr int kSubAmount = 80;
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
  const double oscillator[21] = {1.0, 0.0, 0.5, 0.5, 1.0, 0.0, 0.5, 0.5, 0.0, 1.0, 0.0,
                                 0.0, 0.75, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  const double upper[] = {
      0.01, 0.5, 0.2, 0.05, 0.2, 1.0, 1.0,             // 63-69 volume envelope
      0.01, 0.5, 0.2, 0.05, 0.2, 1.0, 1.0, 0.0, 0.0,   // 70-78 filter envelope
      0.3,                                             // 79 shape
      0.0, 0.0, 0.0, 0.0, 0.0,                         // 80-84 sub-oscillator
      0.5, 4.0 / 9.0, 1.0 / 6.0,                       // 85-87 transpose, note mode, bend range
      1.0, 0.0, 0.0, 0.0, 0.0,                         // 88-92 pitch envelope
      0.0, 0.125, 0.0,                                 // 93-95 unison, FM
      0.5, 0.5, 0.5, 0.5,                              // 96-99 equaliser, sweep
      1.0, 0.0, 0.0, 0.5, 1.0,                         // 100-104 distortion
      0.0, 0.0, 0.0, 0.0, 0.0,                         // 105-109 dynamic shaper
      1.0, 1.0, 0.0,                                   // 110-112 crusher, rate, gate
      1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0,          // 113-120 filter unit
      0.0, 0.0, 0.0, 0.0, 0.0, 0.25, 0.5,              // 121-127 modulation effects
      0.0, 0.0, 1.0, 0.5,                              // 128-131 tempo delay
      0.0, 0.0, 0.5, 0.0, 1.0, 0.0, 0.5,               // 132-138 output
  };
  static_assert(sizeof upper / sizeof upper[0] == 138 - 63 + 1);
  std::array<double, kParameters> values{};  // 139-159 reserved: 0
  for (int i = 0; i < 63; ++i) values[i] = i % 21 == 0 && i > 0 ? 0.0 : oscillator[i % 21];
  for (int i = 63; i <= 138; ++i) values[i] = upper[i - 63];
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
const Changes kElectronicKick = {
    {1, 0.125}, {4, 0.75}, {15, kSync5}, {36, kSync5}, {57, kSync5}, {63, 0.0}, {64, 1.0},
    {65, 0.0}, {66, 0.025}, {70, 0.0}, {71, 0.25}, {72, 0.05}, {73, 0.025}, {79, 0.8},
    {80, 0.25}, {84, 0.4}, {86, kSync5}, {89, 0.4}, {90, 0.24}, {91, 1.0}, {102, 20.0 / 41.0},
    {133, 1.0}};
const Changes kSawLead = {
    {1, 0.025}, {22, 0.025}, {43, 0.025}, {25, 0.0}, {46, 0.0}, {63, 0.0}, {64, 2e-05},
    {65, 1.0}, {66, 0.1}, {70, 0.0}, {72, 0.5}, {73, 0.1}, {86, 0.0}, {88, 0.0}, {100, 0.0},
    {123, 0.1}, {126, 0.5}, {128, 0.075}, {129, 0.5}, {131, 0.625}};

const Published kPublished[] = {
    {0,
     {{15, kSync5}, {36, kSync5}, {57, kSync5}, {63, 0.0}, {64, 0.25}, {65, 0.0}, {66, 0.005},
      {70, 0.0}, {71, 0.25}, {72, 0.0}, {73, 0.005}, {79, 0.5}, {84, 0.1}, {89, 0.2},
      {90, 0.25}, {91, 0.75}, {133, 1.0}},
     {}},
    {5, kElectronicKick, {}},
    {14, kElectronicKick, {{101, 0.4}, {120, 0.0}}},
    {99,
     {{1, 0.025}, {22, 0.025}, {43, 0.025}, {4, 0.5}, {21, 1.0}, {25, 0.25}, {42, 1.0},
      {46, 0.25}, {86, 0.0}, {88, 0.0}, {100, 0.0}},
     {}},
    {100, kSawLead, {}},
    {109, kSawLead, {{1, 0.05}, {22, 0.05}, {43, 0.05}}},
    {127,
     {{25, 0.0}, {46, 0.0}, {63, 0.05}, {65, 0.5}, {66, 0.1}, {70, 0.05}, {72, 0.5}, {73, 0.1},
      {86, 0.0}, {100, 0.0}, {113, 0.0}, {115, 1.0}, {116, 0.0}},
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
    const int offset = i < 63 ? i % 21 : -1;
    if (offset == 13 && static_cast<int>(9.0 * Value(stored, i + 2) + 0.5) != 0) continue;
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
    const double max = i == kSubAmount ? kSubAmountMax : 1.0;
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
    host.SetParameter(138, 0.123f);
    host.SetParameter(102, 0.9f);
    host.SetParameter(1, 0.7f);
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
