/*
 * Checks the factory bank that BuildFactoryPresets returns: 128 programs with distinct names in
 * menu order, a few published programs that match their expected values slot for slot, derived
 * programs that differ only at the listed indices, every value within 0 to 1 with stepped values
 * on exact steps, and state vectors that hold the matching factory distortion curve followed by
 * the values. Each published program is written as its differences from the defaults, and
 * OverDefaults expands it. All tests read one shared list that is built once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "base/ParameterIds.h"
#include "effects/Distortion.h"
#include "effects/DistortionDataProvider.h"
#include "presets/FactoryPresets.h"
#include "tests/support/FactoryProgramNames.h"

namespace P = ParameterIndex;
using Row = ParameterIndex::OscillatorRow;

namespace {

using Quarnholt::Distortion;
using Quarnholt::DistortionDataProvider;
using Quarnholt::VstXSynthProgram;

const std::vector<VstXSynthProgram>& List() {
  // The function-local static builds the bank on the first call only, so the many List() calls in
  // the loops below all index the same vector.
  static const std::vector<VstXSynthProgram> list = BuildFactoryPresets();
  return list;
}

// These names serve both as the expected program names and as trace labels, so a failure names the
// program.
const auto& kNames = test_support::kFactoryProgramNames;

// index is a parameter index, not a storage slot; OverDefaults maps it through SlotForIndex.
struct Value {
  int index;
  double value;
};

// Defaults with the given parameter values written into their slots.
ProgramValues OverDefaults(std::initializer_list<std::initializer_list<Value>> lists) {
  ProgramValues values;
  for (const auto& list : lists) {
    // Later lists overwrite earlier ones at the same slot, so a derived program is written as its
    // base list followed by its changes. For example, program 14 is kProgram5 with
    // DistortionAmount set to 0.4 and FilterTransitionSpeed set to 0.
    for (const Value& v : list) values[ProgramValues::SlotForIndex(v.index)] = v.value;
  }
  return values;
}

// 5/9 times 9 is exactly 5, so it passes the ninths step check in the range test.
constexpr double k59 = 5.0 / 9.0;

// The published programs, each as every value that differs from the defaults.
const std::initializer_list<Value> kProgram0 = {
    {P::OscillatorParameter(0, Row::kLfoTempoSync), k59},
    {P::OscillatorParameter(1, Row::kLfoTempoSync), k59},
    {P::OscillatorParameter(2, Row::kLfoTempoSync), k59}, {P::kVolumeEnvelopeAttack, 0.0},
    {P::kVolumeEnvelopeDecay, 0.25}, {P::kVolumeEnvelopeSustain, 0.0},
    {P::kVolumeEnvelopeRelease, 0.005}, {P::kFilterEnvelopeAttack, 0.0},
    {P::kFilterEnvelopeDecay, 0.25}, {P::kFilterEnvelopeSustain, 0.0},
    {P::kFilterEnvelopeRelease, 0.005}, {P::kAdsrEnvelopeShape, 0.5}, {P::kSubOscClick, 0.1},
    {P::kPitchEnvelopeAmount, 0.2}, {P::kPitchEnvelopeDuration, 0.25},
    {P::kPitchEnvelopePower, 0.75}, {P::kLimitOutput, 1.0}};
// The DistortionType value is 20/41, and floor(20/41 * 41 + 0.5) gives curve 20, which the last
// test expects for program 5.
const std::initializer_list<Value> kProgram5 = {
    {P::OscillatorParameter(0, Row::kWaveform), 0.125},
    {P::OscillatorParameter(0, Row::kVolume), 0.75},
    {P::OscillatorParameter(0, Row::kLfoTempoSync), k59},
    {P::OscillatorParameter(1, Row::kLfoTempoSync), k59},
    {P::OscillatorParameter(2, Row::kLfoTempoSync), k59}, {P::kVolumeEnvelopeAttack, 0.0},
    {P::kVolumeEnvelopeDecay, 1.0}, {P::kVolumeEnvelopeSustain, 0.0},
    {P::kVolumeEnvelopeRelease, 0.025}, {P::kFilterEnvelopeAttack, 0.0},
    {P::kFilterEnvelopeDecay, 0.25}, {P::kFilterEnvelopeSustain, 0.05},
    {P::kFilterEnvelopeRelease, 0.025}, {P::kAdsrEnvelopeShape, 0.8}, {P::kSubOscAmount, 0.25},
    {P::kSubOscClick, 0.4}, {P::kNoteTransposeMode, k59}, {P::kPitchEnvelopeAmount, 0.4},
    {P::kPitchEnvelopeDuration, 0.24}, {P::kPitchEnvelopePower, 1.0},
    {P::kDistortionType, 0.4878048780487805}, {P::kLimitOutput, 1.0}};
// A waveform value of 0.025 is 1/40, the first of the forty steps that the range test checks.
const std::initializer_list<Value> kProgram99 = {
    {P::OscillatorParameter(0, Row::kWaveform), 0.025},
    {P::OscillatorParameter(1, Row::kWaveform), 0.025},
    {P::OscillatorParameter(2, Row::kWaveform), 0.025},
    {P::OscillatorParameter(0, Row::kVolume), 0.5}, {P::OscillatorParameter(1, Row::kOnOff), 1.0},
    {P::OscillatorParameter(1, Row::kVolume), 0.25}, {P::OscillatorParameter(2, Row::kOnOff), 1.0},
    {P::OscillatorParameter(2, Row::kVolume), 0.25}, {P::kNoteTransposeMode, 0.0},
    {P::kPitchEnvelopeOnOff, 0.0}, {P::kDistortionUnitOnOff, 0.0}};
// This is the base for programs 109, 111 and 112. Its DistortionType is left at the default, which
// the last test expects to select curve 0.
const std::initializer_list<Value> kProgram100 = {
    {P::OscillatorParameter(0, Row::kWaveform), 0.025},
    {P::OscillatorParameter(1, Row::kWaveform), 0.025},
    {P::OscillatorParameter(2, Row::kWaveform), 0.025},
    {P::OscillatorParameter(1, Row::kVolume), 0.0}, {P::OscillatorParameter(2, Row::kVolume), 0.0},
    {P::kVolumeEnvelopeAttack, 0.0}, {P::kVolumeEnvelopeDecay, 2e-05},
    {P::kVolumeEnvelopeSustain, 1.0}, {P::kVolumeEnvelopeRelease, 0.1},
    {P::kFilterEnvelopeAttack, 0.0}, {P::kFilterEnvelopeSustain, 0.5},
    {P::kFilterEnvelopeRelease, 0.1}, {P::kNoteTransposeMode, 0.0}, {P::kPitchEnvelopeOnOff, 0.0},
    {P::kDistortionUnitOnOff, 0.0}, {P::kRingModulationFrequency, 0.1}, {P::kPhaserFeedback, 0.5},
    {P::kTempoDelayAmount, 0.075}, {P::kTempoDelayFeedback, 0.5}, {P::kTempoDelaySpread, 0.625}};
const std::initializer_list<Value> kProgram127 = {
    {P::OscillatorParameter(1, Row::kVolume), 0.0}, {P::OscillatorParameter(2, Row::kVolume), 0.0},
    {P::kVolumeEnvelopeAttack, 0.05}, {P::kVolumeEnvelopeSustain, 0.5},
    {P::kVolumeEnvelopeRelease, 0.1}, {P::kFilterEnvelopeAttack, 0.05},
    {P::kFilterEnvelopeSustain, 0.5}, {P::kFilterEnvelopeRelease, 0.1},
    {P::kNoteTransposeMode, 0.0}, {P::kDistortionUnitOnOff, 0.0}, {P::kFilterUnitOnOff, 0.0},
    {P::kFilterBalance, 1.0}, {P::kFilterCutoffFrequency, 0.0}};

}  // namespace

// ASSERT_EQ on the size stops the test before the loop can index past a short list.
TEST(FactoryPresetsTest, HasAllProgramsNamedInMenuOrder) {
  ASSERT_EQ(List().size(), 128u);
  std::set<std::string> distinct;
  for (int k = 0; k < 128; ++k) {
    EXPECT_EQ(List()[k].Name(), kNames[k]) << "program " << k;
    distinct.insert(List()[k].Name());
  }
  // Comparing against kNames alone would not catch two programs with the same name if the expected
  // list repeated one, so the distinct count checks that as well.
  EXPECT_EQ(distinct.size(), 128u);
}

TEST(FactoryPresetsTest, PublishedProgramsHoldExactlyTheirValues) {
  struct Case {
    int program;
    ProgramValues expected;
  };
  // Programs 111 and 112 use raw indices: 1, 22 and 43 are the three oscillator waveforms (program
  // 109 sets the same three through OscillatorParameter), and the fourth index, 86, differs
  // between the two.
  const Case cases[] = {
      {0, OverDefaults({kProgram0})},
      {5, OverDefaults({kProgram5})},
      {14, OverDefaults({kProgram5, {{P::kDistortionAmount, 0.4}, {P::kFilterTransitionSpeed, 0.0}}})},
      {99, OverDefaults({kProgram99})},
      {100, OverDefaults({kProgram100})},
      {109, OverDefaults({kProgram100,
                          {{P::OscillatorParameter(0, Row::kWaveform), 0.05},
                           {P::OscillatorParameter(1, Row::kWaveform), 0.05},
                           {P::OscillatorParameter(2, Row::kWaveform), 0.05}}})},
      {111, OverDefaults({kProgram100, {{1, 0.05}, {22, 0.05}, {43, 0.05}, {86, 8.0 / 9.0}}})},
      {112, OverDefaults({kProgram100, {{1, 0.05}, {22, 0.05}, {43, 0.05}, {86, 1.0}}})},
      {127, OverDefaults({kProgram127})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kNames[c.program]);
    for (int s = 0; s < ProgramSlot::kCount; ++s) {
      // EXPECT_EQ compares doubles exactly, so every value must be bit-identical, and every slot
      // left out of a case must equal its default.
      EXPECT_EQ(List()[c.program].Values()[s], c.expected[s]) << "slot " << s;
    }
  }
  // Program 0: oscillator 1 alone plays a sine.
  EXPECT_EQ(List()[0].GetValueByIndex(P::OscillatorParameter(0, Row::kOnOff)), 1.0);
  // kProgram0 sets no on/off value, so these checks pin the defaults: oscillator 1 on, oscillators
  // 2 and 3 off.
  EXPECT_EQ(List()[0].GetValueByIndex(P::OscillatorParameter(1, Row::kOnOff)), 0.0);
  EXPECT_EQ(List()[0].GetValueByIndex(P::OscillatorParameter(2, Row::kOnOff)), 0.0);
}

// The comparison runs over parameter indices rather than slots, so indices without a storage slot
// must also stay unchanged.
TEST(FactoryPresetsTest, DerivedProgramsDifferOnlyWhereTheySay) {
  struct Case {
    int program;
    int base;
    std::set<int> changed;
  };
  const Case cases[] = {
      {14, 5, {101, 120}}, {111, 109, {86}}, {112, 109, {86}}, {109, 100, {1, 22, 43}}};
  for (const Case& c : cases) {
    std::set<int> changed;
    for (int i = 0; i < P::kCount; ++i) {
      if (List()[c.program].GetValueByIndex(i) != List()[c.base].GetValueByIndex(i))
        changed.insert(i);
    }
    EXPECT_EQ(changed, c.changed) << kNames[c.program] << " against " << kNames[c.base];
  }
}

TEST(FactoryPresetsTest, EveryValueIsInRangeAndMultiWayValuesAreExactSteps) {
  struct Steps {
    int index;
    // A count of 40 means the value must be some k/40. The 1e-9 tolerance absorbs rounding error
    // in products such as 0.025 * 40.
    double count;  // value times count is a whole number
  };
  const Steps kSteps[] = {{1, 40}, {22, 40}, {43, 40}, {102, 41},
                          {86, 9}, {15, 9},  {36, 9},  {57, 9}};
  for (int k = 0; k < 128; ++k) {
    const VstXSynthProgram& p = List()[k];
    SCOPED_TRACE(kNames[k]);
    for (int i = 0; i < P::kCount; ++i) {
      const double v = p.GetValueByIndex(i);
      // NaN fails here because std::isfinite rejects it before the range comparisons run.
      EXPECT_TRUE(std::isfinite(v) && v >= 0.0 && v <= 1.0) << "index " << i << " = " << v;
    }
    for (const Steps& s : kSteps) {
      const double scaled = p.GetValueByIndex(s.index) * s.count;
      EXPECT_NEAR(scaled, std::round(scaled), 1e-9) << "index " << s.index;
    }
    // Spare slots carry no parameter and must stay exactly zero in every program.
    for (int slot = ProgramSlot::kFirstSpare; slot <= ProgramSlot::kLastSpare; ++slot)
      EXPECT_EQ(p.Values()[slot], 0.0);
  }
}

TEST(FactoryPresetsTest, StateVectorsCarryTheFactoryCurveAndTheValues) {
  // Distortion keeps a pointer to the bank, so a static bank outlives source and every call made
  // on it.
  static const DistortionDataProvider bank;
  const Distortion source(&bank);
  for (int k = 0; k < 128; ++k) {
    const VstXSynthProgram& p = List()[k];
    SCOPED_TRACE(kNames[k]);
    const std::vector<double> state = p.BuildStateVector(source);
    ASSERT_EQ(state.size(), 672u);  // with the int32 count: 4 + 8 * 672 = 5,380 bytes
    // Rounding to the nearest of 42 types turns v = 0.4878 into 20 and v = 0 into 0.
    const int type = static_cast<int>(std::floor(p.GetValueByIndex(P::kDistortionType) * 41.0 + 0.5));
    const double* curve = source.FactoryCurveData(type);
    for (int n = 0; n < 512; ++n) ASSERT_EQ(state[n], curve[n]) << "point " << n;
    for (int i = 0; i < P::kCount; ++i) ASSERT_EQ(state[512 + i], p.GetValueByIndex(i)) << "index " << i;

    // Slot 160 is the transpose ratio 2^(2v - 1) of "GlobalTranspose".
    const double v = p.GetValueByIndex(P::kGlobalTranspose);
    // For example, v = 0.5 gives a ratio of 1, v = 0 gives 0.5 and v = 1 gives 2.
    EXPECT_DOUBLE_EQ(p.Values()[ProgramSlot::kTransposeRatio], std::pow(2.0, 2.0 * v - 1.0));
  }
  // Point 100 from two programs pins a curve choice that the loop derives from each program's own
  // value: curve 20 for program 5 and curve 0 for program 100.
  EXPECT_EQ(List()[5].BuildStateVector(source)[100], source.FactoryCurveData(20)[100]);
  EXPECT_EQ(List()[100].BuildStateVector(source)[100], source.FactoryCurveData(0)[100]);
}
