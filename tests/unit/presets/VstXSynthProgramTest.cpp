/*
 * Tests the VstXSynthProgram record: its table of 160 keys, the values a fresh record starts with,
 * reading and writing values by parameter index, name cleaning, copying, and the state vector
 * built from a distortion curve plus the parameter values. Values are addressed by parameter index
 * but stored by slot, and the two orders differ, so several cases name slot numbers outright to
 * pin the stored layout. Each test builds its own program. The state-vector test also takes curves
 * from one Distortion, which is built once and shared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/ParameterIds.h"
#include "effects/Distortion.h"
#include "effects/DistortionDataProvider.h"
#include "presets/VstXSynthProgram.h"

namespace P = ParameterIndex;
using Row = ParameterIndex::OscillatorRow;
using ProgramSlot::SlotOf;
using ProgramSlot::OscillatorSlot;

namespace {

using Quarnholt::Distortion;
using Quarnholt::DistortionDataProvider;
using Quarnholt::VstXSynthProgram;

// Both statics are built on the first call and live until the process ends. The Distortion is
// built from the bank's address, and statics are destroyed in reverse order of construction, so
// the bank outlives it.
const Distortion& CurveSource() {
  static const DistortionDataProvider bank;
  static const Distortion distortion(&bank);
  return distortion;
}

// Comparing slot by slot makes a failure name the slot. EXPECT_EQ uses ==, so a slot holding NaN
// never passes here.
void ExpectSameSlots(const ProgramValues& got, const ProgramValues& expected) {
  for (int s = 0; s < ProgramSlot::kCount; ++s) EXPECT_EQ(got[s], expected[s]) << "slot " << s;
}

}  // namespace

TEST(VstXSynthProgramTest, KeyTableNamesEveryIndex) {
  const VstXSynthProgram program;
  // The 160 keys are three oscillator blocks, the 76 upper names checked below and the reserved
  // keys.
  ASSERT_EQ(program.KeyTable().size(), 160u);

  // Oscillator n's keys are oscillator 1's with the digit 1 replaced by n.
  const char* const kOscillator1[P::kOscillatorRowCount] = {
      "Osc1OnOff", "OscWaveform1", "OscPhase1", "OscFreq1", "OscVolume1", "OscSat1", "OscPan1",
      "OscPitch1", "OscFilterType1", "OscFilterCutoff1", "OscFilterResonance1",
      "OscFilterType1Left", "OscFilterType1Right", "OscModFrequency1", "Osc1LfoLinkAll",
      "Osc1LfoTempoSync", "Osc1LfoMode", "OscLfoVolumeAmount1", "OscFreqModAmount1",
      "OscFiltModAmount1", "OscLfoPanAmount1"};
  for (int n = 1; n <= 3; ++n) {
    for (int offset = 0; offset < P::kOscillatorRowCount; ++offset) {
      std::string key = kOscillator1[offset];
      // Only the first '1' is replaced. For n = 3, "OscFilterType1Left" becomes
      // "OscFilterType3Left" and "Osc1LfoMode" becomes "Osc3LfoMode"; no key has an earlier '1'
      // that would be hit instead.
      key[key.find('1')] = static_cast<char>('0' + n);
      EXPECT_EQ(program.KeyOf(P::OscillatorParameter(n - 1, static_cast<Row>(offset))), key)
          << "oscillator " << n << " offset " << offset;
    }
  }

  const char* const kUpper[] = {
      "EnvAttack", "EnvDecay", "EnvSustain", "EnvRelease", "EnvDuration", "EnvVelocity",
      "EnvAmount", "FilterAttack", "FilterDecay", "FilterSustain", "FilterRelease",
      "FilterDuration", "FilterEnvVelocity", "FilterEnvAmount", "FilterEnvToDistortion",
      "FilterEnvToDynShaper", "AdsrShape", "BassLayerAmount", "BassLayerSolo", "BassLayerToFilter",
      "BassLayerToFm", "BassLayerClick", "GlobalTranspose", "NoteTransposeMode", "PitchBendRange",
      "PitchOnOff", "PitchAmount", "PitchDuration", "PitchPower", "PitchDown", "UnisonVoices",
      "UnisonDetune", "FmAmount", "BassAmount", "MidAmount", "HighAmount", "DumpExpand",
      "DistortionOnOff", "Distortion", "DistortionType", "DistortionLoudness",
      "DistortionInterpMode", "DynShaper", "DynShaperInvert", "DynShaperType", "DynShaperMode",
      "DynShaperPosNegBoth", "Quantization", "SampleRate", "Gate", "FilterOnOff",
      "FilterInputDrive", "FilterType", "FilterCutoff", "FilterResonance", "FilterMode1",
      "FilterMode2", "FilterTransition", "ModulationOnOff", "RingModulationAmount",
      "RingModulationFrequency", "RingModulationWaveForm", "PhaserDepth", "PhaserFeedback",
      "PhaserRate", "TempoDelayAmount", "TempoDelayFeedback", "TempoDelayDump", "TempoDelaySpread",
      "BypassFX", "LimitOutput", "Pan", "Saturation", "DryWet", "HqFilter", "Volume"};
  // 138 − 63 + 1 = 76 names. The assert keeps the loop's i − kFirstAfterOscillators inside the
  // array.
  ASSERT_EQ(std::size(kUpper), 138u - 63u + 1u);
  for (int i = P::kFirstAfterOscillators; i <= P::kLastNamed; ++i)
    EXPECT_EQ(program.KeyOf(i), kUpper[i - P::kFirstAfterOscillators]) << "index " << i;

  // Reserved keys count from kFirstReserved with a two-digit suffix: +9 gives "Reserved_09" and
  // +10 gives "Reserved_10".
  EXPECT_EQ(program.KeyOf(P::kFirstReserved), "Reserved_00");
  EXPECT_EQ(program.KeyOf(P::kFirstReserved + 9), "Reserved_09");
  EXPECT_EQ(program.KeyOf(P::kFirstReserved + 10), "Reserved_10");
  EXPECT_EQ(program.KeyOf(P::kLastReserved), "Reserved_20");
  // An index below the table or at kCount gives an empty key rather than failing.
  EXPECT_EQ(program.KeyOf(-1), "");
  EXPECT_EQ(program.KeyOf(P::kCount), "");

  // The compile-time lookup the factory designs use agrees with the table.
  for (int i = 0; i < Quarnholt::kNamedKeyCount; ++i) {
    // Every named key maps back to its own index. Reserved keys and a key lacking its oscillator
    // digit map to −1.
    EXPECT_EQ(Quarnholt::ParameterIndexOfKey(program.KeyOf(i)), i);
  }
  EXPECT_EQ(Quarnholt::ParameterIndexOfKey("Reserved_00"), -1);
  EXPECT_EQ(Quarnholt::ParameterIndexOfKey("OscFilterType"), -1);
  EXPECT_EQ(Quarnholt::kDistortionCurveDataKey, "DistortionCurveData");
  EXPECT_EQ(Quarnholt::kOscWaveDataKey, "OscWaveData");
}

TEST(VstXSynthProgramTest, FreshRecordIsABasicBassDrum) {
  const VstXSynthProgram program;
  EXPECT_EQ(program.Name(), "Basic Bass Drum");
  // Starts from a default-constructed ProgramValues, so every slot not listed in kStart must keep
  // that default in a fresh record.
  ProgramValues expected;
  const struct {
    int slot;
    double value;
  } kStart[] = {
      {OscillatorSlot(0, Row::kVolume), 0.3},
      {OscillatorSlot(0, Row::kLfoRate), 0.05},
      {OscillatorSlot(1, Row::kOnOff), 1.0},
      {OscillatorSlot(1, Row::kTune), 0.55},
      {OscillatorSlot(1, Row::kVolume), 0.3},
      {OscillatorSlot(1, Row::kFilterTypeRight), 0.25},
      {OscillatorSlot(1, Row::kLfoRate), 0.05},
      {OscillatorSlot(2, Row::kOnOff), 1.0},
      {OscillatorSlot(2, Row::kTune), 0.45},
      {OscillatorSlot(2, Row::kVolume), 0.3},
      {OscillatorSlot(2, Row::kLfoRate), 0.05},
      {SlotOf(P::kPitchEnvelopeAmount), 0.4},
      {SlotOf(P::kPitchEnvelopeDuration), 0.15},
      {SlotOf(P::kPitchEnvelopePower), 0.7},
      {SlotOf(P::kUnisonDetune), 0.0},
  };
  for (const auto& s : kStart) expected[s.slot] = s.value;
  ExpectSameSlots(program.Values(), expected);
  // kTransposeRatio is a slot with no parameter index, so it is checked by name.
  EXPECT_EQ(program.Values()[ProgramSlot::kTransposeRatio], 1.0);
}

TEST(VstXSynthProgramTest, GetValueFollowsTheIndexToSlotTable) {
  VstXSynthProgram program;
  // Each slot gets a distinct nonzero value, e.g. slot 4 holds 0.0045 and slot 93 holds 0.0935.
  // Reading the wrong slot therefore shows up, and a 0.0 result can only come from an index with
  // no slot.
  for (int s = 0; s < ProgramSlot::kCount; ++s) program.Values()[s] = 0.001 * s + 0.0005;
  struct Case {
    int index;
    double expected;
  };
  const ProgramValues& v = program.Values();
  // Oscillator 0's tune reads slot 4 but its pitch reads slot 3, so the slot order of a row
  // differs from the index order. Oscillator 1's pitch at 24 = 3 + 21 shows each oscillator's
  // block of slots is 21 wide.
  const Case cases[] = {
      // The slots are the stored layout, so they stand here as numbers.
      {P::OscillatorParameter(0, Row::kTune), v[4]},
      {P::OscillatorParameter(0, Row::kPitch), v[3]},
      {P::OscillatorParameter(1, Row::kPitch), v[24]},
      {P::kGlobalTranspose, v[93]},
      {P::kPitchEnvelopeOnOff, v[85]},
      {P::kDistortionUnitOnOff, v[116]},
      {P::kFilterUnitOnOff, v[101]},
      {P::kOutputVolume, v[138]},
      // No slot: spare slots hold values, but these indices never read them.
      {P::kHqFilter, 0.0},
      {P::kFirstReserved, 0.0},
      {P::kLastReserved, 0.0},
      {-1, 0.0},
      {P::kCount, 0.0},
      {INT_MIN, 0.0}};
  for (const Case& c : cases) EXPECT_EQ(program.GetValueByIndex(c.index), c.expected) << c.index;
}

TEST(VstXSynthProgramTest, SetValueClampsIntoItsSlot) {
  struct Case {
    int index;
    double value;
    int slot;
    double stored;
  };
  // Stored values are clamped into [0, 1]: 1.259 and INFINITY become 1.0, −0.5 becomes 0.0, and
  // NaN also ends as 0.0.
  const Case cases[] = {
      {P::kSubOscAmount, 1.259, 80, 1.0},  // the sub-oscillator amount is clamped like every other value
      {P::kSubOscAmount, 1.2, 80, 1.0},
      {P::OscillatorParameter(0, Row::kVolume), -0.5, 5, 0.0},
      {P::OscillatorParameter(0, Row::kVolume), 0.25, 5, 0.25},  // volume lives in slot 5, not 4
      {P::kGlobalTranspose, 0.75, 93, 0.75},
      {P::kDistortionType, 0.4878048780487805, 113, 0.4878048780487805},
      {P::OscillatorParameter(0, Row::kOnOff), std::nan(""), 0, 0.0},
      {P::kVolumeEnvelopeAttack, INFINITY, 63, 1.0},
  };
  for (const Case& c : cases) {
    VstXSynthProgram program;
    // The expectation is copied from the fresh record before the write, so a change to any other
    // slot fails the case.
    ProgramValues expected = program.Values();
    expected[c.slot] = c.stored;
    program.SetValueByIndex(c.index, c.value);
    SCOPED_TRACE(c.index);
    ExpectSameSlots(program.Values(), expected);
  }
}

TEST(VstXSynthProgramTest, SetValueWithoutSlotChangesNothing) {
  // HqFilter, reserved and out-of-range indices, INT_MIN among them, leave every slot as it was,
  // spare slots included.
  for (int index : {P::kHqFilter, P::kFirstReserved, P::kFirstReserved + 11, P::kLastReserved, P::kCount, -1, INT_MIN}) {
    VstXSynthProgram program;
    const ProgramValues before = program.Values();
    program.SetValueByIndex(index, 0.77);
    SCOPED_TRACE(index);
    ExpectSameSlots(program.Values(), before);
  }
}

TEST(VstXSynthProgramTest, NameIsCutAndLosesLineBreaksAndSemicolons) {
  struct Case {
    std::string in;
    std::string out;
  };
  // CR, LF and ';' each become a space, and an embedded NUL ends the name; the length-12 string
  // keeps the NUL and "After". Names are cut to 255 characters, so 254 'z' plus ";;" ends as 254
  // 'z' and a single space.
  const Case cases[] = {
      {"Dark Organ by Oswin Tarrabel", "Dark Organ by Oswin Tarrabel"},
      {"Kick\r\nDrum;2", "Kick  Drum 2"},
      {std::string("Before\0After", 12), "Before"},
      {std::string(255, 'x'), std::string(255, 'x')},
      {std::string(300, 'y'), std::string(255, 'y')},
      {std::string(254, 'z') + ";;", std::string(254, 'z') + " "},
      {"", ""},
  };
  for (const Case& c : cases) {
    VstXSynthProgram program;
    program.SetName(c.in);
    EXPECT_EQ(program.Name(), c.out) << c.in.size() << " characters";
  }
}

// The copy is taken, then the original is changed and destroyed. The copy's name, value and key
// table must still hold, so none of them depends on the original's storage.
TEST(VstXSynthProgramTest, CopyOwnsItsKeysAndValues) {
  auto original = std::make_unique<VstXSynthProgram>();
  original->SetName("Original");
  original->SetValueByIndex(P::kVolumeEnvelopeDecay, 0.75);
  const VstXSynthProgram copy(*original);
  original->SetValueByIndex(P::kVolumeEnvelopeDecay, 0.1);
  original.reset();
  EXPECT_EQ(copy.Name(), "Original");
  EXPECT_EQ(copy.GetValueByIndex(P::kVolumeEnvelopeDecay), 0.75);
  ASSERT_EQ(copy.KeyTable().size(), 160u);
  EXPECT_EQ(copy.KeyOf(P::OscillatorParameter(0, Row::kOnOff)), "Osc1OnOff");
  EXPECT_EQ(copy.KeyOf(P::kLastReserved), "Reserved_20");
}

TEST(VstXSynthProgramTest, StateVectorIsTheTypesFactoryCurveThenTheValues) {
  const Distortion& source = CurveSource();
  // The cases only show the type choice if the curves they pick differ.
  const auto sameCurve = [&](int a, int b) {
    // Compares all 512 points of curve a with those of curve b.
    return std::equal(source.FactoryCurveData(a), source.FactoryCurveData(a) + 512,
                      source.FactoryCurveData(b));
  };
  // Without these three distinct pairs, a wrong type choice could yield identical curves and pass
  // unnoticed.
  ASSERT_FALSE(sameCurve(20, 0));
  ASSERT_FALSE(sameCurve(21, 20));
  ASSERT_FALSE(sameCurve(41, 0));

  struct Case {
    double typeValue;  // written straight into the curve type's slot, unclamped
    int type;
  };
  // The cases show the type is the value × 41 rounded and held to 0..41. So 0.4878…×41 = 20 → 20,
  // 20.4 → 20, 20.6 → 21, 1.3×41 = 53.3 → 41, −0.2×41 = −8.2 → 0, and NaN → 0.
  const Case cases[] = {{0.0, 0},          {0.4878048780487805, 20},
                        {20.4 / 41.0, 20}, {20.6 / 41.0, 21},
                        {1.0, 41},         {1.3, 41},
                        {-0.2, 0},         {std::nan(""), 0}};
  for (const Case& c : cases) {
    VstXSynthProgram program;
    // Writing the slot directly skips SetValueByIndex's clamp. The raw value, NaN included, must
    // then appear unchanged in the state.
    program.Values()[SlotOf(P::kDistortionType)] = c.typeValue;
    program.Values()[ProgramSlot::kFirstSpare + 11] = 0.9;  // a spare slot: never part of the state
    program.Values()[ProgramSlot::kTransposeRatio] = 2.0;
    const std::vector<double> state = program.BuildStateVector(source);
    SCOPED_TRACE(c.typeValue);
    // 672 = 512 curve points + 160 parameter values.
    ASSERT_EQ(state.size(), 672u);
    const double* curve = source.FactoryCurveData(c.type);
    for (int k = 0; k < 512; ++k) ASSERT_EQ(state[k], curve[k]) << "point " << k;
    for (int i = 0; i < P::kCount; ++i) {
      // Only the distortion type can hold NaN here, and NaN needs isnan because == never matches
      // it.
      const double expected = i == P::kDistortionType ? c.typeValue : program.GetValueByIndex(i);
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(state[512 + i]));
      } else {
        EXPECT_EQ(state[512 + i], expected) << "index " << i;
      }
    }
    // HqFilter and the reserved positions read 0.0 even though the spare slot was set to 0.9, so
    // the parameter values come from GetValueByIndex, not from the slots.
    EXPECT_EQ(state[512 + P::kHqFilter], 0.0);
    EXPECT_EQ(state[512 + P::kFirstReserved + 11], 0.0);
    // parameter order, not slot order
    EXPECT_EQ(state[512 + P::OscillatorParameter(0, Row::kTune)], program.Values()[OscillatorSlot(0, Row::kTune)]);
  }
}
