// The built instrument driven through our host harness, as a real host drives it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/ParameterIds.h"
#include "harness/VstHost.h"
#include "tests/host/HostRig.h"
#include "tests/host/SignalMeasures.h"

using harness::EntryPoint;
using harness::Precision;
using harness::VstHost;
using host_test::Double;
using host_test::LoadInstrument;
using host_test::U32;
namespace P = ParameterIndex;

namespace {

// The size of a program chunk with its 8-byte header. The bank test counts 5380 bytes for each
// program's body, and 8 + 5380 = 5388.
constexpr int kProgramChunkBytes = 5388;

// Each test gets a fresh host with the instrument loaded but not opened. SetUp asserts the load,
// so a missing plugin stops the test before any call on the host.
class InstrumentHostTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(LoadInstrument(host)); }
  VstHost host;
};

}  // namespace

TEST_F(InstrumentHostTest, EffectRecord) {
  // These are the record's fixed fields and the dispatcher's answers, checked before the host
  // opens or starts the instrument.
  const vst::AEffect* e = host.Effect();
  EXPECT_EQ(e->magic, vst::kEffectMagic);
  EXPECT_EQ(e->numPrograms, 128);
  EXPECT_EQ(e->numParams, P::kCount);
  EXPECT_EQ(e->numInputs, 0);
  EXPECT_EQ(e->numOutputs, 2);
  EXPECT_EQ(e->initialDelay, 0);
  EXPECT_EQ(e->ioRatio, 1.0f);
  EXPECT_EQ(e->uniqueID, 0x6172746F);
  EXPECT_EQ(e->version, 10801);
  // The flags must match this exact set, so a flag added or dropped in the record fails here.
  const int flags = vst::effFlagsCanReplacing | vst::effFlagsProgramChunks | vst::effFlagsIsSynth |
                    vst::effFlagsCanDoubleReplacing | vst::effFlagsHasEditor;
  EXPECT_EQ(e->flags, flags);
  EXPECT_NE(e->processReplacing, nullptr);
  EXPECT_NE(e->processDoubleReplacing, nullptr);
  EXPECT_EQ(host.EffectName().text, "KromVelto 1.8.1 FREE");
  EXPECT_EQ(host.VendorString().text, "Quarnholt");
  EXPECT_EQ(host.ProductString().text, "");
  EXPECT_EQ(host.Dispatch(vst::effGetPlugCategory), vst::kPlugCategSynth);
  EXPECT_EQ(host.Dispatch(vst::effGetVstVersion), 2400);
  // The vendor version must equal the record's version field checked above.
  EXPECT_EQ(host.Dispatch(vst::effGetVendorVersion), 10801);
  EXPECT_EQ(host.CanDo("receiveVstEvents"), 1);
  EXPECT_EQ(host.CanDo("receiveVstMidiEvent"), 1);
  EXPECT_EQ(host.CanDo("sendVstEvents"), 0);
  // An opcode the instrument does not know must answer 0.
  EXPECT_EQ(host.Dispatch(9999), 0);
  // The editor rectangle starts at the origin, so it is 1220 wide and 835 high.
  const auto rect = host.EditorRect();
  ASSERT_TRUE(rect.has_value());
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  EXPECT_EQ(rect->bottom, 835);
  EXPECT_EQ(rect->right, 1220);
}

TEST_F(InstrumentHostTest, LegacyMainEntryGivesTheSameRecord) {
  VstHost legacy;
  // Loading through the old "main" symbol must give the same unique ID and parameter count as the
  // default entry point.
  ASSERT_TRUE(legacy.Load(KV_PLUGIN_PATH, EntryPoint::Main)) << legacy.LastError();
  EXPECT_STREQ(legacy.EntrySymbol(), "main");
  EXPECT_EQ(legacy.Effect()->uniqueID, host.Effect()->uniqueID);
  EXPECT_EQ(legacy.Effect()->numParams, P::kCount);
}

TEST_F(InstrumentHostTest, SilentBlocksAtEveryRateSizeAndPrecision) {
  // The host starts once at the largest block of 4096. After that only the rate changes, so every
  // smaller block stays within what was announced.
  host.Start(44100.0, 4096);
  for (double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
    host.SetSampleRate(rate);
    for (int frames : {1, 7, 64, 1000, 4096}) {
      for (Precision precision : {Precision::Float32, Precision::Float64}) {
        // Outputs are prefilled with NaN. Because NaN never equals 0.0, any sample the instrument
        // leaves unwritten fails the check below.
        host.SetOutputFill(std::nan(""));
        ASSERT_TRUE(precision == Precision::Float32 ? host.ProcessFloat(frames)
                                                    : host.ProcessDouble(frames));
        for (int c = 0; c < 2; ++c) {
          for (int i = 0; i < frames; ++i) {
            const double v = precision == Precision::Float32 ? host.FloatOutput(c)[i]
                                                             : host.DoubleOutput(c)[i];
            ASSERT_EQ(v, 0.0) << rate << " " << frames << " channel " << c << " frame " << i;
          }
        }
      }
    }
  }
}

TEST_F(InstrumentHostTest, ProcessingBeforeAnySetUpAndOversizedBlocks) {
  // Some hosts process before any set-up call; others pass more than they announced.
  std::vector<double> l(5000, 1.0), r(5000, 1.0);
  double* out[2] = {l.data(), r.data()};
  // No start, rate or block size has been set, and the input pointer is null because the record
  // declares no inputs.
  host.Effect()->processDoubleReplacing(host.Effect(), nullptr, out, 5000);
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(l[i] + r[i], 0.0) << i;
  // A block size of 64 is announced, then 3000 frames are passed.
  host.Dispatch(vst::effSetBlockSize, 0, 64);
  std::vector<float> fl(3000, 1.0f), fr(3000, 1.0f);
  float* fout[2] = {fl.data(), fr.data()};
  host.Effect()->processReplacing(host.Effect(), nullptr, fout, 3000);
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(fl[i] + fr[i], 0.0f) << i;
}

TEST_F(InstrumentHostTest, InvalidSetUpValuesAreIgnored) {
  host.Start(48000.0, 256);
  // NaN, a negative rate, a zero, a negative block size and 2^40 are all sent. Processing the 256
  // frames announced at start must still succeed afterwards.
  host.Dispatch(vst::effSetSampleRate, 0, 0, nullptr, std::nanf(""));
  host.Dispatch(vst::effSetSampleRate, 0, 0, nullptr, -44100.0f);
  host.Dispatch(vst::effSetBlockSize, 0, 0);
  host.Dispatch(vst::effSetBlockSize, 0, -5);
  host.Dispatch(vst::effSetBlockSize, 0, std::int64_t{1} << 40);
  EXPECT_TRUE(host.ProcessDouble(256));
  EXPECT_TRUE(host.ProcessFloat(256));
}

TEST_F(InstrumentHostTest, ParametersByIndex) {
  host.Open();
  // Every index below kCount is automatable except kNeverDeclared. Indices just past either end
  // are not.
  for (int i = 0; i < P::kCount; ++i) EXPECT_EQ(host.CanBeAutomated(i), i != P::kNeverDeclared) << i;
  EXPECT_FALSE(host.CanBeAutomated(P::kCount));
  EXPECT_FALSE(host.CanBeAutomated(-1));

  host.SetParameter(P::kOutputVolume, 0.3f);
  EXPECT_FLOAT_EQ(host.GetParameter(P::kOutputVolume), 0.3f);
  // Half of the 1.259 range is shown to three decimals, which gives "0.629".
  host.SetParameter(P::kSubOscAmount, 0.5f);  // "Sub-Osc Amount" runs to 1.259
  EXPECT_FLOAT_EQ(host.GetParameter(P::kSubOscAmount), 0.5f);
  EXPECT_EQ(host.ParamDisplay(P::kSubOscAmount).text, "0.629");
  // Values are clamped into 0..1: -4 reads back 0 and 9 reads back 1. NaN is ignored, so the
  // earlier 1.0 stays.
  host.SetParameter(P::kOutputVolume, -4.0f);
  EXPECT_EQ(host.GetParameter(P::kOutputVolume), 0.0f);
  host.SetParameter(P::kOutputVolume, 9.0f);
  EXPECT_EQ(host.GetParameter(P::kOutputVolume), 1.0f);
  host.SetParameter(P::kOutputVolume, std::nanf(""));
  EXPECT_EQ(host.GetParameter(P::kOutputVolume), 1.0f);
  host.SetParameter(P::kNeverDeclared, 0.6f);  // never declared: its step rounds it
  EXPECT_EQ(host.GetParameter(P::kNeverDeclared), 1.0f);
  // Indices out of range are ignored on set, and reading one back gives 0.
  host.SetParameter(500, 0.5f);
  host.SetParameter(-1, 0.5f);
  EXPECT_EQ(host.GetParameter(500), 0.0f);

  EXPECT_EQ(host.ParamName(P::kOutputVolume).text, "Output Volume");
  EXPECT_EQ(host.ParamName(P::kNeverDeclared).text, "");
  // A name asked for out of range returns 0 and writes no bytes.
  EXPECT_EQ(host.ParamName(200).result, 0);
  EXPECT_EQ(host.ParamName(200).bytesWritten, 0u);
  for (int i = 0; i < P::kCount; ++i) {
    // Name, label and display text must each fit in 32 bytes and end in a terminator.
    for (const auto& s : {host.ParamName(i), host.ParamLabel(i), host.ParamDisplay(i)}) {
      EXPECT_LE(s.bytesWritten, 32u) << i;
      EXPECT_TRUE(s.terminated) << i;
    }
  }
}

TEST_F(InstrumentHostTest, ProgramSlotsAndNames) {
  host.Open();
  EXPECT_EQ(host.GetProgram(), 0);
  host.SetProgram(5);
  EXPECT_EQ(host.GetProgram(), 5);
  // Slots 128 and -3 are outside the 128 programs and are ignored, so slot 5 stays current.
  host.SetProgram(128);
  host.SetProgram(-3);
  EXPECT_EQ(host.GetProgram(), 5);
  const std::string longName(300, 'x');
  // The 300-character name plus its newline and semicolon is cut to 23 characters and written in
  // no more than 24 bytes.
  host.SetProgramName(longName + "\n;");
  const auto shown = host.ProgramName();
  EXPECT_EQ(shown.text, std::string(23, 'x'));
  EXPECT_LE(shown.bytesWritten, 24u);
  // Index 128 is one past the last slot.
  EXPECT_EQ(host.ProgramNameIndexed(128).result, 0);
  EXPECT_EQ(host.ProgramNameIndexed(128).bytesWritten, 0u);
}

TEST_F(InstrumentHostTest, ProgramChunkLayoutAndRoundTrip) {
  host.Start(44100.0, 512);
  host.SetParameter(P::kOutputVolume, 0.25f);
  const auto chunk = host.GetChunk(true);
  ASSERT_EQ(chunk.size(), static_cast<std::size_t>(kProgramChunkBytes));
  // The layout: a tag at offset 0, a version at 4, and a count of 672 at 8. Parameters are stored
  // as doubles from offset 8 + 4 + 4096 = 4108, eight bytes each, so 0.25f appears there widened
  // to double.
  EXPECT_EQ(U32(chunk, 0), 0x70666674u);
  EXPECT_EQ(U32(chunk, 4), 0x00010000u);
  EXPECT_EQ(U32(chunk, 8), 672u);
  EXPECT_EQ(Double(chunk, 8 + 4 + 4096 + 8 * P::kOutputVolume), static_cast<double>(0.25f));

  host.SetParameter(P::kOutputVolume, 0.9f);
  // SetChunk answers 1 on success, and a chunk read back after the restore must be byte-identical.
  EXPECT_EQ(host.SetChunk(chunk, true), 1);
  EXPECT_FLOAT_EQ(host.GetParameter(P::kOutputVolume), 0.25f);
  EXPECT_EQ(host.GetChunk(true), chunk);

  // A body without the header is read from its first byte.
  const std::vector<std::uint8_t> body(chunk.begin() + 8, chunk.end());
  // Volume is moved to 0.9 first, so that reading 0.25 proves the headerless body was applied.
  host.SetParameter(P::kOutputVolume, 0.9f);
  EXPECT_EQ(host.SetChunk(body, true), 1);
  EXPECT_FLOAT_EQ(host.GetParameter(P::kOutputVolume), 0.25f);
}

TEST_F(InstrumentHostTest, BadChunksChangeNothing) {
  host.Start(44100.0, 512);
  host.SetParameter(P::kOutputVolume, 0.25f);
  const auto program = host.GetChunk(true);
  const auto bank = host.GetChunk(false);
  // The name "Kept" is checked after each bad bank below to show that no part of that bank was
  // applied.
  host.SetProgramName("Kept");

  std::vector<std::vector<std::uint8_t>> bad;
  // The bad inputs are: empty, four bytes, 200 bytes, one byte short, and a byte pattern of the
  // full program length.
  bad.push_back({});
  bad.push_back({0x74, 0x66, 0x66, 0x70});  // header cut short
  bad.push_back(std::vector<std::uint8_t>(program.begin(), program.begin() + 200));
  bad.push_back(std::vector<std::uint8_t>(program.begin(), program.end() - 1));
  std::vector<std::uint8_t> garbage(kProgramChunkBytes);
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>(i * 37 + 11);
  bad.push_back(garbage);
  for (const auto& b : bad) {
    // Volume is reset before each attempt, so any partial apply would change the 0.75 read
    // afterwards. Each input is rejected as a program and as a bank.
    host.SetParameter(P::kOutputVolume, 0.75f);
    EXPECT_EQ(host.SetChunk(b, true), 0) << b.size();
    EXPECT_EQ(host.SetChunk(b, false), 0) << b.size();
    EXPECT_FLOAT_EQ(host.GetParameter(P::kOutputVolume), 0.75f) << b.size();
  }

  // Bank entries: a huge name length, an entry cut short, an unknown initialised flag.
  auto hugeName = bank;
  // Bytes 8 to 11 hold the first entry's name length.
  hugeName[8] = hugeName[9] = hugeName[10] = hugeName[11] = 0xFF;
  auto cut = std::vector<std::uint8_t>(bank.begin(), bank.end() - 100);
  auto flag = bank;
  // This points at the byte just past the first entry's name-length field and the number of bytes
  // it gives.
  flag[8 + 4 + U32(bank, 8)] = 7;
  for (const auto& b : {hugeName, cut, flag}) {
    host.SetParameter(P::kOutputVolume, 0.75f);
    EXPECT_EQ(host.SetChunk(b, false), 0);
    EXPECT_FLOAT_EQ(host.GetParameter(P::kOutputVolume), 0.75f);
    EXPECT_EQ(host.ProgramName().text, "Kept");
  }
}

TEST_F(InstrumentHostTest, BankChunkRoundTrip) {
  host.Start(44100.0, 512);
  std::vector<std::vector<std::uint8_t>> programs;
  for (int p = 0; p < 128; ++p) {
    host.SetProgram(p);
    // Each slot gets its own volume p/128 and its own name, so a mixed-up slot is caught.
    host.SetParameter(P::kOutputVolume, static_cast<float>(p) / 128.0f);
    host.SetProgramName("Program " + std::to_string(p));
  }
  // Program 3 is made current before the bank is read, so the bank must carry it.
  host.SetProgram(3);
  const auto bank = host.GetChunk(false);
  std::size_t expected = 8;
  // Each entry is a 4-byte length, the name, a terminator and a 5380-byte body. For "Program 0"
  // that is 4 + 9 + 1 + 5380 = 5394.
  for (int p = 0; p < 128; ++p) expected += 4 + ("Program " + std::to_string(p)).size() + 1 + 5380;
  EXPECT_EQ(bank.size(), expected + 8);  // and the current program's trailer
  for (int p = 0; p < 128; ++p) {
    host.SetProgram(p);
    programs.push_back(host.GetChunk(true));
  }

  // A separate instance restores the bank. It must make program 3 current and reproduce every
  // slot's chunk and name exactly.
  VstHost other;
  ASSERT_TRUE(LoadInstrument(other));
  other.Start(44100.0, 512);
  EXPECT_EQ(other.SetChunk(bank, false), 1);
  // The bank carries its current program.
  EXPECT_EQ(other.GetProgram(), 3);
  EXPECT_EQ(other.ProgramName().text, "Program 3");
  for (int p = 0; p < 128; ++p) {
    other.SetProgram(p);
    EXPECT_EQ(other.GetChunk(true), programs[p]) << p;
    EXPECT_EQ(other.ProgramName().text, "Program " + std::to_string(p));
  }
}
