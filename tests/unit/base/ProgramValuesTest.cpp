/*
 * Checks ProgramValues three ways: the defaults of a fresh block, that SetDefaults restores them
 * while leaving the unused slot as it was, and the map from parameter index to stored slot. The
 * map is checked once as a table of fixed numbers and once as a whole, where every index that has
 * a slot must get its own slot below the spare range.
 */
#include <gtest/gtest.h>

#include "base/ParameterIds.h"
#include "base/ProgramValues.h"

namespace P = ParameterIndex;
using Row = ParameterIndex::OscillatorRow;
using ProgramSlot::OscillatorSlot;
using ProgramSlot::SlotOf;

TEST(ProgramValuesTest, FreshBlockDefaults) {
  ProgramValues v;
  EXPECT_EQ(v[OscillatorSlot(0, Row::kOnOff)], 1.0);
  EXPECT_EQ(v[OscillatorSlot(1, Row::kOnOff)], 0.0);
  EXPECT_EQ(v[OscillatorSlot(2, Row::kOnOff)], 0.0);
  EXPECT_EQ(v[ProgramSlot::kTransposeRatio], 1.0);
  EXPECT_EQ(v[ProgramSlot::kUnused], 0.0);
  for (int s = ProgramSlot::kFirstSpare; s <= ProgramSlot::kLastSpare; ++s) EXPECT_EQ(v[s], 0.0) << s;
  for (int osc = 0; osc < P::kOscillatorCount; ++osc) {
    EXPECT_EQ(v[OscillatorSlot(osc, Row::kVolume)], 1.0);
    EXPECT_EQ(v[OscillatorSlot(osc, Row::kFilterTypeRight)], 0.75);
  }
  // These defaults are fractions such as 4/9, so they are compared to within a few units in the
  // last place rather than for equal bits.
  EXPECT_DOUBLE_EQ(v[SlotOf(P::kNoteTransposeMode)], 4.0 / 9.0);
  EXPECT_DOUBLE_EQ(v[SlotOf(P::kPitchBendRange)], 1.0 / 6.0);
  EXPECT_EQ(v[SlotOf(P::kDistortionUnitOnOff)], 1.0);
  EXPECT_EQ(v[SlotOf(P::kOutputVolume)], 0.5);
}

TEST(ProgramValuesTest, SetDefaultsLeavesTheUnusedSlotAlone) {
  ProgramValues v;
  v[ProgramSlot::kUnused] = 0.25;
  v[OscillatorSlot(0, Row::kVolume)] = 0.0;
  // Both slots were changed first, so this shows SetDefaults puts the volume back to 1 but keeps
  // the unused slot's 0.25.
  v.SetDefaults();
  EXPECT_EQ(v[ProgramSlot::kUnused], 0.25);
  EXPECT_EQ(v[OscillatorSlot(0, Row::kVolume)], 1.0);
}

// The slots are the stored layout of every program record, so they stand here as numbers.
TEST(ProgramValuesTest, IndexToSlotTable) {
  struct Case {
    int index;
    int slot;
  };
  // Slots do not follow index order: oscillator 0 has pitch in slot 3 and tune in slot 4, and each
  // oscillator's rows lie 21 slots after the last (pitch 3, 24, 45). Indices without a slot, -1
  // and kCount among them, give kNone.
  const Case cases[] = {
      {P::OscillatorParameter(0, Row::kOnOff), 0},
      {P::OscillatorParameter(0, Row::kTune), 4},
      {P::OscillatorParameter(0, Row::kPitch), 3},
      {P::OscillatorParameter(0, Row::kPan), 7},
      {P::OscillatorParameter(0, Row::kFilterBalance), 8},
      {P::OscillatorParameter(1, Row::kTune), 25},
      {P::OscillatorParameter(1, Row::kPitch), 24},
      {P::OscillatorParameter(2, Row::kPitch), 45},
      {P::OscillatorParameter(2, Row::kLfoToPan), 62},
      {P::kVolumeEnvelopeAttack, 63},
      {P::kSubOscClick, 84},
      {P::kGlobalTranspose, 93},
      {P::kPitchBendRange, 95},
      {P::kPitchEnvelopeOnOff, 85},
      {P::kPitchEnvelopeDown, 89},
      {P::kUnisonVoices, 90},
      {P::kFmCarrierAmount, 92},
      {P::kEqLowPassHighPassFilter, 99},
      {P::kDistortionUnitOnOff, 116},
      {P::kDistortionAmount, 112},
      {P::kDistortionCurveInterpolation, 115},
      {P::kDynamicShaperAmount, 117},
      {P::kDynamicShaperPolarity, 121},
      {P::kBitCrusherQuantization, 109},
      {P::kGateCrackLevel, 111},
      {P::kFilterUnitOnOff, 101},
      {P::kFilterTransitionSpeed, 108},
      {P::kModulationFxOnOff, 128},
      {P::kRingModulationAmount, 122},
      {P::kPhaserRate, 127},
      {P::kTempoDelayAmount, 129},
      {P::kOutputDryWetMix, 137},
      {P::kOutputVolume, 138},
      {P::kHqFilter, ProgramSlot::kNone},
      {P::kFirstReserved, ProgramSlot::kNone},
      {P::kLastReserved, ProgramSlot::kNone},
      {-1, ProgramSlot::kNone},
      {P::kCount, ProgramSlot::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgramValues::SlotForIndex(c.index), c.slot) << c.index;
}

TEST(ProgramValuesTest, IndexToSlotIsOneToOne) {
  // Marks each slot as it is handed out, so a second index that lands on a marked slot fails.
  bool used[ProgramSlot::kCount] = {};
  for (int i = 0; i < P::kCount; ++i) {
    const int s = ProgramValues::SlotForIndex(i);
    // Indices with no stored slot are skipped, not marked.
    if (s == ProgramSlot::kNone) continue;
    ASSERT_GE(s, 0);
    ASSERT_LT(s, ProgramSlot::kFirstSpare);
    EXPECT_FALSE(used[s]) << "slot " << s << " taken twice";
    used[s] = true;
  }
  // No index may reach the unused slot.
  EXPECT_FALSE(used[ProgramSlot::kUnused]);
}
