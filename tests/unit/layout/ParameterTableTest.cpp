/*
 * Checks the table that declares every framework parameter: names, unit labels, groups, steps,
 * display precision, range and defaults, and how the declared parameters take host values and
 * format them. A DeclaredList declares all indices from one ProgramValues block, the way the
 * plug-in object holds them. The tests read the resulting PluginParameter array side by side with
 * the free functions ParameterName, ParameterLabel and IsDeclaredParameter, which must agree with
 * it. MarkedBlock gives each program slot a distinct value, so a default read from the wrong slot
 * fails. The remaining tests cover the oscillator name pattern, the one undeclared index,
 * out-of-range indices and the clamping of DeclareParameterRange.
 */
#include "editor/layout/ParameterTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

namespace P = ParameterIndex;
using OscRow = P::OscillatorRow;

// kCount sizes every parameter array below; valid indices run from 0 to kCount - 1.
constexpr int kCount = P::kCount;
// Sentinel for Row::slot; it lies below every real slot index, which starts at 0.
constexpr int kNoSlot = -1;

// The framework's list as the plug-in object holds it, every index declared from one block.
struct DeclaredList {
  // A plain array indexed directly by parameter index, so the P:: constants and kRows' indices
  // address it without any mapping.
  PluginParameter params[kCount];
  explicit DeclaredList(const ProgramValues& block) {
    // The end index is inclusive: kCount - 1 is the last parameter, so the whole table is declared
    // in one call.
    DeclareParameterRange(params, 0, kCount - 1, block);
  }
};

// A block whose every slot holds a different value, so a default read from the wrong slot shows.
ProgramValues MarkedBlock() {
  ProgramValues block;
  // Slot s holds 0.9 - s/1000, so slot 0 gives 0.9, slot 4 gives 0.896 and slot 138 gives 0.762;
  // no two slots share a value, which lets the default check tell slots apart.
  for (int s = 0; s < ProgramSlot::kCount; ++s) block[s] = 0.9 - s / 1000.0;
  return block;
}

// Formats through the parameter's own FormatValue into a 32-byte buffer and copies the result into
// a std::string, so display texts can be compared with ==.
std::string Format(const PluginParameter& p, double value) {
  char text[32];
  p.FormatValue(value, text, sizeof text);
  return text;
}

// One expected row per sampled parameter. kRows samples every group rather than listing all
// indices, and its reserved rows use kNoSlot because their default never comes from the block.
struct Row {
  int index;
  const char* name;
  const char* label;
  const char* group;
  double step;
  int precision;
  int slot;             // record slot the default comes from, kNoSlot for constant 0.0
  double freshDefault;  // default when declared from a fresh block
};

// The slots are the stored layout of every program record, so they stand here as numbers.
const Row kRows[] = {
    {P::OscillatorParameter(0, OscRow::kOnOff), "Oscillator 1 On/Off", "", "OSC1", 1.0, 0, 0, 1.0},
    {P::OscillatorParameter(0, OscRow::kWaveform), "Osc1 Waveform", "", "OSC1", 0.001, 3, 1, 0.0},
    {P::OscillatorParameter(0, OscRow::kTune), "Osc1 Tune", "", "OSC1", 0.001, 3, 4, 0.5},
    {P::OscillatorParameter(0, OscRow::kPitch), "Osc1 Pitch", "", "OSC1", 0.001, 3, 3, 0.5},
    {P::OscillatorParameter(0, OscRow::kFilterTypeRight), "Osc1 Filter Type Right", "", "OSC1", 0.2, 1, 12, 0.75},
    {P::OscillatorParameter(0, OscRow::kLfoRate), "Osc1 LFO1 Freq.", "Hz", "OSC1", 0.001, 3, 13, 0.0},
    {P::OscillatorParameter(0, OscRow::kLfoTempoSync), "Osc1 LFO1 Tempo Sync", "", "OSC1", 0.1, 1, 15, 0.0},
    {P::OscillatorParameter(1, OscRow::kOnOff), "Oscillator 2 On/Off", "", "OSC2", 1.0, 0, 21, 0.0},
    {P::OscillatorParameter(1, OscRow::kVolume), "Osc2 Volume", "", "OSC2", 0.001, 3, 26, 1.0},
    {P::OscillatorParameter(1, OscRow::kLfoRate), "Osc2 LFO2 Freq.", "Hz", "OSC2", 0.001, 3, 34, 0.0},
    {P::OscillatorParameter(1, OscRow::kLinkAllLfos), "Link All LFOs To LFO2", "", "OSC2", 0.001, 3, 35, 0.0},
    {P::OscillatorParameter(2, OscRow::kPitch), "Osc3 Pitch", "", "OSC3", 0.001, 3, 45, 0.5},
    {P::OscillatorParameter(2, OscRow::kLinkAllLfos), "Link All LFOs To LFO3", "", "OSC3", 0.001, 3, 56, 0.0},
    {P::OscillatorParameter(2, OscRow::kLfoToPan), "Osc3 LFO3 to Pan", "", "OSC3", 0.001, 3, 62, 0.0},
    {P::kVolumeEnvelopeAttack, "Volume Envelope Attack", "s", "", 0.001, 3, 63, 0.01},
    {P::kVolumeEnvelopeSustain, "Volume Envelope Sustain", "%", "", 0.001, 3, 65, 0.2},
    {P::kFilterEnvelopeSustain, "Filter Envelope Sustain", "%", "", 0.001, 3, 72, 0.2},
    {P::kFilterEnvelopeToDynamicShaper, "Filter Envelope To Dyn. Shaper", "", "", 0.001, 3, 78, 0.0},
    {P::kAdsrEnvelopeShape, "ADSR Envelope Shape", "", "", 0.001, 3, 79, 0.3},
    {P::kSubOscSolo, "Sub-Osc Solo", "", "SUB-OSC", 1.0, 0, 81, 0.0},
    {P::kGlobalTranspose, "Global transpose", "", "", 0.001, 3, 93, 0.5},
    {P::kNoteTransposeMode, "Note transpose mode", "", "", 0.1, 1, 94, 4.0 / 9.0},
    {P::kPitchBendRange, "Pitch-Bend Range", "", "", 0.14285714285714285, 6, 95, 0.16666666666666666},
    {P::kPitchEnvelopeOnOff, "Pitch Envelope On/Off", "", "", 1.0, 0, 85, 1.0},
    {P::kPitchEnvelopeDown, "Pitch Down", "", "", 0.001, 3, 89, 0.0},
    {P::kUnisonDetune, "Unison Detune", "", "", 0.001, 3, 91, 0.125},
    {P::kFmCarrierAmount, "FM 1.00 carrier amount", "", "FM", 0.001, 3, 92, 0.0},
    {P::kEqLowPassHighPassFilter, "EQ Low-Pass/High-Pass Filter", "", "EQ", 0.001, 3, 99, 0.5},
    {P::kDistortionUnitOnOff, "Distortion Unit On/Off", "", "DISTO", 1.0, 0, 116, 1.0},
    {P::kDistortionMode, "Distortion Mode", "", "DISTO", 0.3333333333333333, 6, 114, 0.5},
    {P::kDistortionCurveInterpolation, "Distortion Curve Interpolation", "", "DISTO", 0.001, 3, 115, 1.0},
    {P::kDynamicShaperPolarity, "Dynamic Shaper Polarity", "", "DISTO", 0.3333333333333333, 6, 121, 0.0},
    {P::kBitCrusherQuantization, "Bit-Crash Quantization", "", "DISTO", 0.001, 3, 109, 1.0},
    {P::kFilterUnitOnOff, "Filter Unit On/Off", "", "", 1.0, 0, 101, 1.0},
    {P::kFilterCutoffFrequency, "Filter Cutoff Frequency", "Hz", "", 0.001, 3, 104, 1.0},
    {P::kFilter1Type, "Filter 1 Type", "", "", 0.25, 2, 106, 0.0},
    {P::kFilter2Type, "Filter 2 Type", "", "", 0.16666666666666666, 6, 107, 0.0},
    {P::kFilterTransitionSpeed, "Filter FX Transition Speed", "", "", 0.3333333333333333, 6, 108, 1.0},
    {P::kModulationFxOnOff, "Modulation Fx Unit On/Off", "", "", 1.0, 0, 128, 0.0},
    {P::kRingModulationFrequency, "Ring Modulation Frequency", "Hz", "", 0.1, 1, 123, 0.0},
    {P::kRingModulationWaveform, "Ring Modulation Waveform", "", "", 0.2, 1, 124, 0.0},
    {P::kPhaserRate, "Phaser Rate", "Hz", "", 0.001, 3, 127, 0.5},
    {P::kTempoDelayDamping, "Tempo Delay Dump", "", "DELAY", 0.001, 3, 131, 1.0},
    {P::kBypassAllEffects, "Bypass all effects", "", "Output Group", 1.0, 0, 133, 0.0},
    {P::kLimitOutput, "Limit output", "", "", 1.0, 0, 134, 0.0},
    {P::kOutputDryWetMix, "Output Dry/Wet Mix", "", "Output Group", 0.001, 3, 137, 1.0},
    {P::kOutputVolume, "Output Volume", "", "Output Group", 0.001, 3, 138, 0.5},
    {P::kFirstReserved, "Reserved_Param_00", "", "Reserved", 0.1, 1, kNoSlot, 0.0},
    {P::kFirstReserved + 11, "Reserved_Param_11", "", "Reserved", 0.1, 1, kNoSlot, 0.0},
    {P::kLastReserved, "Reserved_Param_20", "", "Reserved", 0.1, 1, kNoSlot, 0.0},
};

TEST(ParameterTable, SampleRowsDeclareTheirTextsStepsAndDefaults) {
  // Two lists: one from a default-constructed block, whose defaults form the freshDefault column,
  // and one from the marked block, whose defaults reveal which slot each parameter reads.
  const DeclaredList fresh{ProgramValues{}};
  const ProgramValues marked = MarkedBlock();
  const DeclaredList fromMarked{marked};
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.index);
    const PluginParameter& p = fresh.params[r.index];
    // The type, the 0..1 range and the shape of 1 are the same for every sampled row; only names,
    // step, precision and defaults vary.
    EXPECT_EQ(p.GetType(), PluginParameter::kTypeDouble);
    EXPECT_STREQ(p.Name(), r.name);
    // The free lookups must return the same strings that the declared object holds.
    EXPECT_STREQ(ParameterName(r.index), r.name);
    EXPECT_STREQ(p.UnitLabel(), r.label);
    EXPECT_STREQ(ParameterLabel(r.index), r.label);
    EXPECT_STREQ(p.Group(), r.group);
    EXPECT_EQ(p.Step(), r.step);
    EXPECT_EQ(p.DisplayPrecision(), r.precision);
    EXPECT_EQ(p.Min(), 0.0);
    EXPECT_EQ(p.Max(), 1.0);
    EXPECT_EQ(p.Shape(), 1.0);
    EXPECT_EQ(p.Default(), r.freshDefault);
    // Declaring also sets the current value to the default, so Value equals freshDefault before
    // any host call.
    EXPECT_EQ(p.Value(), r.freshDefault);
    // Example: Osc1 Tune reads slot 4, so its marked default is 0.9 - 4/1000 = 0.896; a reserved
    // row expects 0.0 from either block.
    const double expected = r.slot == kNoSlot ? 0.0 : marked[r.slot];
    EXPECT_EQ(fromMarked.params[r.index].Default(), expected);
  }
}

TEST(ParameterTable, OscillatorsTwoAndThreeAreOscillatorOneWithTheirDigit) {
  const DeclaredList list{ProgramValues{}};
  for (int osc = 2; osc <= 3; ++osc) {
    // This oscillator's digit as a character, '2' or '3'.
    const char digit = static_cast<char>('0' + osc);
    for (int offset = 0; offset < P::kOscillatorRowCount; ++offset) {
      // Oscillator one's row is read directly at index offset, so this relies on its rows
      // occupying indices 0 to kOscillatorRowCount - 1, as the range test's check of all[0] also
      // expects.
      const PluginParameter& one = list.params[offset];
      const PluginParameter& p = list.params[P::OscillatorParameter(osc - 1, static_cast<OscRow>(offset))];
      std::string name = one.Name();
      // Every '1' becomes the digit, so "Osc1 LFO1 Freq." turns into "Osc3 LFO3 Freq." for the
      // third oscillator; oscillator one's names may therefore hold a '1' only as their own
      // number.
      for (char& c : name) c = c == '1' ? digit : c;
      SCOPED_TRACE(name);
      EXPECT_STREQ(p.Name(), name.c_str());
      EXPECT_EQ(std::string(p.Group()), std::string("OSC") + digit);
      EXPECT_STREQ(p.UnitLabel(), one.UnitLabel());
      EXPECT_EQ(p.Step(), one.Step());
      EXPECT_EQ(std::strchr(p.Name(), '1'), nullptr);
    }
  }
  // Two names are checked literally, so a pattern that is wrong in the same way for every
  // oscillator still fails.
  EXPECT_STREQ(list.params[P::OscillatorParameter(2, OscRow::kLfoRate)].Name(), "Osc3 LFO3 Freq.");
  EXPECT_STREQ(list.params[P::OscillatorParameter(2, OscRow::kOnOff)].Name(), "Oscillator 3 On/Off");
}

TEST(ParameterTable, HostValuesAreNotRoundedAndSubOscRangeReachesItsMax) {
  DeclaredList list{ProgramValues{}};

  PluginParameter& subOsc = list.params[P::kSubOscAmount];
  EXPECT_STREQ(subOsc.Name(), "Sub-Osc Amount");
  EXPECT_STREQ(subOsc.Group(), "SUB-OSC");
  // The sub-oscillator amount is the one parameter here whose maximum is not 1.0.
  EXPECT_EQ(subOsc.Max(), 1.259);
  subOsc.SetNormalized(0.5);
  // With shape 1 the mapping is linear: half of the range 0..1.259 is 0.6295, with no rounding to
  // the step.
  EXPECT_DOUBLE_EQ(subOsc.Value(), 0.6295);
  subOsc.Set(1.259);
  // The maximum maps back to exactly 1.0 normalised, so the host can reach the top of the range.
  EXPECT_DOUBLE_EQ(subOsc.GetNormalized(), 1.0);

  // An on/off parameter keeps a half value; its display shows the integer part.
  PluginParameter& onOff = list.params[P::kFilterUnitOnOff];
  onOff.SetNormalized(0.5);
  // The value is not rounded to the step of 1.0, because the parameter is a double.
  EXPECT_EQ(onOff.Value(), 0.5);
  EXPECT_EQ(Format(onOff, onOff.Value()), "0");

  PluginParameter& reserved = list.params[P::kFirstReserved + 8];
  // 0.73 stays 0.73 despite the step of 0.1, while the display uses the step's single decimal, so
  // zero shows as "0.0".
  reserved.SetNormalized(0.73);
  EXPECT_DOUBLE_EQ(reserved.Value(), 0.73);
  EXPECT_EQ(Format(reserved, 0.0), "0.0");
}

TEST(ParameterTable, DisplaysFollowThePrecisionOfTheStep) {
  const DeclaredList list{ProgramValues{}};
  const PluginParameter& mode = list.params[P::kDistortionMode];
  // A step of 1/3 gives six decimals, so the default 0.5 shows as "0.500000".
  EXPECT_EQ(Format(mode, mode.Default()), "0.500000");
  const PluginParameter& sustain = list.params[P::kVolumeEnvelopeSustain];
  EXPECT_STREQ(sustain.UnitLabel(), "%");
  // A step of 0.001 gives three decimals; the "%" label is not part of the formatted text.
  EXPECT_EQ(Format(sustain, 0.0), "0.000");
  EXPECT_EQ(Format(list.params[P::kPitchBendRange], 1.0 / 6.0), "0.166667");
  // A step of 0.25 gives two decimals, so 0.75 stays "0.75"; the pitch-bend step of 1/7 gives six,
  // as the 1/6 case above shows.
  EXPECT_EQ(Format(list.params[P::kFilter1Type], 0.75), "0.75");
}

TEST(ParameterTable, EveryDeclaredNameFitsAndIsUnique) {
  const DeclaredList list{ProgramValues{}};
  std::set<std::string> names;
  std::size_t longest = 0;
  for (int i = 0; i < kCount; ++i) {
    // The one undeclared index is skipped, because its empty name would fail the length check.
    if (i == P::kNeverDeclared) continue;
    SCOPED_TRACE(i);
    const std::size_t length = std::strlen(ParameterName(i));
    EXPECT_GT(length, 0u);
    // A name may be at most 31 characters long.
    EXPECT_LE(length, 31u);
    EXPECT_STREQ(list.params[i].Name(), ParameterName(i));
    EXPECT_TRUE(IsDeclaredParameter(i));
    names.insert(ParameterName(i));
    if (length > longest) longest = length;
  }
  // The set drops duplicates, so kCount - 1 entries means each declared index has its own name.
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kCount - 1));
  // The longest name is exactly 30 characters, for example "Filter Envelope To Dyn. Shaper" in
  // kRows.
  EXPECT_EQ(longest, 30u);
}

TEST(ParameterTable, IndexOneThirtySevenAndOutOfRangeStayUndeclared) {
  DeclaredList list{MarkedBlock()};
  // A default-constructed parameter, used as the reference for what an undeclared one keeps.
  const PluginParameter neutral;
  PluginParameter& p = list.params[P::kNeverDeclared];
  EXPECT_FALSE(p.IsDeclared());
  EXPECT_STREQ(p.Name(), "");
  EXPECT_STREQ(p.UnitLabel(), "");
  EXPECT_EQ(p.Step(), neutral.Step());
  // The marked block does not reach this index: its value stays 0.0 instead of a slot's
  // 0.9-something.
  EXPECT_EQ(p.Value(), 0.0);
  EXPECT_EQ(p.DisplayPrecision(), 0);
  // Not a double, so the framework rounds a host value to its step of 1.
  p.SetNormalized(0.6);
  EXPECT_EQ(p.Value(), 1.0);

  // kNeverDeclared plus three indices outside 0..kCount - 1: one below, one just past the end and
  // one far past it.
  for (int index : {P::kNeverDeclared, -1, kCount, 1000}) {
    SCOPED_TRACE(index);
    EXPECT_FALSE(IsDeclaredParameter(index));
    EXPECT_STREQ(ParameterName(index), "");
    EXPECT_STREQ(ParameterLabel(index), "");
    PluginParameter untouched;
    // Declaring an undeclared or out-of-range index must leave the object as constructed, with no
    // name and no declared flag.
    DeclareParameter(untouched, index, ProgramValues{});
    EXPECT_FALSE(untouched.IsDeclared());
    EXPECT_STREQ(untouched.Name(), "");
  }
}

TEST(ParameterTable, RangeDeclaresOnlyItsIndicesAndClampsItsBounds) {
  PluginParameter params[kCount];
  // Both ends are inclusive: the pitch envelope indices from on/off to down are declared, and
  // nothing outside them.
  DeclareParameterRange(params, P::kPitchEnvelopeOnOff, P::kPitchEnvelopeDown, ProgramValues{});
  EXPECT_FALSE(params[P::kPitchBendRange].IsDeclared());
  EXPECT_FALSE(params[P::kUnisonVoices].IsDeclared());
  for (int i = P::kPitchEnvelopeOnOff; i <= P::kPitchEnvelopeDown; ++i) EXPECT_TRUE(params[i].IsDeclared()) << i;
  // kPitchEnvelopeAmount lies inside the range, so its name is set.
  EXPECT_STREQ(params[P::kPitchEnvelopeAmount].Name(), "Pitch Amount");

  PluginParameter all[kCount];
  // Bounds outside the table are clamped to 0 and the last index, so both ends get declared.
  DeclareParameterRange(all, -5, 500, ProgramValues{});
  EXPECT_STREQ(all[0].Name(), "Oscillator 1 On/Off");
  // Index 159 holds the last reserved parameter, with the same name that kRows gives
  // kLastReserved.
  EXPECT_STREQ(all[159].Name(), "Reserved_Param_20");

  PluginParameter none[kCount];
  // A reversed range declares nothing.
  DeclareParameterRange(none, 10, 9, ProgramValues{});
  // A null array must be accepted without effect, because the test can only go on if this call
  // returns.
  DeclareParameterRange(nullptr, 0, P::kLastReserved, ProgramValues{});
  for (const PluginParameter& p : none) EXPECT_FALSE(p.IsDeclared());
}

}  // namespace
