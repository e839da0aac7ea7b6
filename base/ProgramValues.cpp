/*
 * Fills a ProgramValues block with the defaults of a fresh sound and turns a transpose value into
 * a frequency ratio. Two constexpr tables hold the defaults. One row table is written into each of
 * the three oscillator groups through OscillatorSlot. A second table holds the later parameters by
 * index and is written through SlotOf. static_asserts check at compile time that both tables
 * follow the order their slots expect, so neither can drift from the index-to-slot mapping in
 * ParameterIds.h.
 */
#include "base/ProgramValues.h"

#include <cmath>

namespace {

namespace P = ParameterIndex;
using P::OscillatorRow;

// Each row carries its own name so that OscillatorRowsInOrder can compare it with its position.
struct RowDefault {
  OscillatorRow row;
  double value;
};

// Every oscillator's defaults, in row order; the on/off row is set per oscillator below.
constexpr RowDefault kOscillatorDefaults[P::kOscillatorRowCount] = {
    {OscillatorRow::kOnOff, 0.0},           {OscillatorRow::kWaveform, 0.0},
    {OscillatorRow::kStartPhase, 0.5},      {OscillatorRow::kTune, 0.5},
    {OscillatorRow::kVolume, 1.0},          {OscillatorRow::kSaturation, 0.0},
    {OscillatorRow::kPan, 0.5},             {OscillatorRow::kPitch, 0.5},
    {OscillatorRow::kFilterBalance, 0.0},   {OscillatorRow::kFilterCutoff, 1.0},
    {OscillatorRow::kFilterResonance, 0.0}, {OscillatorRow::kFilterTypeLeft, 0.0},
    {OscillatorRow::kFilterTypeRight, 0.75}, {OscillatorRow::kLfoRate, 0.0},
    {OscillatorRow::kLinkAllLfos, 0.0},     {OscillatorRow::kLfoTempoSync, 0.0},
    {OscillatorRow::kLfoWaveform, 0.0},     {OscillatorRow::kLfoToVolume, 0.0},
    {OscillatorRow::kLfoToTune, 0.0},       {OscillatorRow::kLfoToFilter, 0.0},
    {OscillatorRow::kLfoToPan, 0.0}};

// Returns false at the first entry out of place: swapping the kTune and kVolume entries makes
// entry 3 report row 4.
constexpr bool OscillatorRowsInOrder() {
  for (int i = 0; i < P::kOscillatorRowCount; ++i) {
    if (static_cast<int>(kOscillatorDefaults[i].row) != i) return false;
  }
  return true;
}
static_assert(OscillatorRowsInOrder(), "an oscillator default stands in another row's place");

// Keyed by parameter index rather than slot; SetDefaults maps each index through SlotOf.
struct ParameterDefault {
  int index;
  double value;
};

// The parameters after the oscillators that have a slot, in record-slot order.
constexpr ParameterDefault kOtherDefaults[] = {
    {P::kVolumeEnvelopeAttack, 0.01},       {P::kVolumeEnvelopeDecay, 0.5},
    {P::kVolumeEnvelopeSustain, 0.2},       {P::kVolumeEnvelopeRelease, 0.05},
    {P::kVolumeEnvelopeDuration, 0.2},      {P::kVolumeEnvelopeVelocity, 1.0},
    {P::kVolumeEnvelopeAmount, 1.0},        {P::kFilterEnvelopeAttack, 0.01},
    {P::kFilterEnvelopeDecay, 0.5},         {P::kFilterEnvelopeSustain, 0.2},
    {P::kFilterEnvelopeRelease, 0.05},      {P::kFilterEnvelopeDuration, 0.2},
    {P::kFilterEnvelopeVelocity, 1.0},      {P::kFilterEnvelopeAmount, 1.0},
    {P::kFilterEnvelopeToDistortion, 0.0},  {P::kFilterEnvelopeToDynamicShaper, 0.0},
    {P::kAdsrEnvelopeShape, 0.3},           {P::kSubOscAmount, 0.0},
    {P::kSubOscSolo, 0.0},                  {P::kSubOscToFilter, 0.0},
    {P::kSubOscToFm, 0.0},                  {P::kSubOscClick, 0.0},
    {P::kPitchEnvelopeOnOff, 1.0},          {P::kPitchEnvelopeAmount, 0.0},
    {P::kPitchEnvelopeDuration, 0.0},       {P::kPitchEnvelopePower, 0.0},
    {P::kPitchEnvelopeDown, 0.0},           {P::kUnisonVoices, 0.0},
    {P::kUnisonDetune, 0.125},              {P::kFmCarrierAmount, 0.0},
    {P::kGlobalTranspose, 0.5},             {P::kNoteTransposeMode, 4.0 / 9.0},
    {P::kPitchBendRange, 1.0 / 6.0},        {P::kEqBassRange, 0.5},
    {P::kEqMidRange, 0.5},                  {P::kEqHighRange, 0.5},
    {P::kEqLowPassHighPassFilter, 0.5},     {P::kFilterUnitOnOff, 1.0},
    {P::kFilterInputDrive, 0.0},            {P::kFilterBalance, 0.0},
    {P::kFilterCutoffFrequency, 1.0},       {P::kFilterResonanceBandwidth, 0.0},
    {P::kFilter1Type, 0.0},                 {P::kFilter2Type, 0.0},
    {P::kFilterTransitionSpeed, 1.0},       {P::kBitCrusherQuantization, 1.0},
    {P::kSampleRateReduction, 1.0},         {P::kGateCrackLevel, 0.0},
    {P::kDistortionAmount, 0.0},            {P::kDistortionType, 0.0},
    {P::kDistortionMode, 0.5},              {P::kDistortionCurveInterpolation, 1.0},
    {P::kDistortionUnitOnOff, 1.0},         {P::kDynamicShaperAmount, 0.0},
    {P::kDynamicShaperInvertShape, 0.0},    {P::kDynamicShaperWaveform, 0.0},
    {P::kDynamicShaperMode, 0.0},           {P::kDynamicShaperPolarity, 0.0},
    {P::kRingModulationAmount, 0.0},        {P::kRingModulationFrequency, 0.0},
    {P::kRingModulationWaveform, 0.0},      {P::kPhaserDepth, 0.0},
    {P::kPhaserFeedback, 0.25},             {P::kPhaserRate, 0.5},
    {P::kModulationFxOnOff, 0.0},           {P::kTempoDelayAmount, 0.0},
    {P::kTempoDelayFeedback, 0.0},          {P::kTempoDelayDamping, 1.0},
    {P::kTempoDelaySpread, 0.5},            {P::kBypassAllEffects, 0.0},
    {P::kLimitOutput, 0.0},                 {P::kOutputStereoPanning, 0.5},
    {P::kOutputSaturation, 0.0},            {P::kOutputDryWetMix, 1.0},
    {P::kOutputVolume, 0.5}};

// The rows name every slot between the oscillators and the spare ones but the unused one, each
// once and in slot order, so a wrong name or a lost row does not compile.
constexpr bool OtherDefaultsCoverTheirSlots() {
  // Walks slot numbers from 63 in step with the rows, skipping the unused slot 100. So the row
  // after kEqLowPassHighPassFilter (slot 99) must map to 101, as kFilterUnitOnOff does. Reaching
  // exactly 139 shows that no row is missing or extra.
  int expected = P::kFirstAfterOscillators;
  for (const ParameterDefault& d : kOtherDefaults) {
    if (expected == ProgramSlot::kUnused) ++expected;
    if (ProgramSlot::SlotOf(d.index) != expected) return false;
    ++expected;
  }
  return expected == ProgramSlot::kFirstSpare;
}
static_assert(OtherDefaultsCoverTheirSlots(), "a default stands in another slot's place");

}  // namespace

void ProgramValues::SetDefaults() {
  for (int osc = 0; osc < P::kOscillatorCount; ++osc) {
    // Each row lands at its remapped slot, so pitch is stored before tune in every group.
    for (const RowDefault& d : kOscillatorDefaults) slots[ProgramSlot::OscillatorSlot(osc, d.row)] = d.value;
  }
  // only oscillator 1 sounds in a fresh block
  slots[ProgramSlot::OscillatorSlot(0, OscillatorRow::kOnOff)] = 1.0;
  // The spare slots are zeroed even when SetDefaults runs again on a used block; slot 100 is not
  // touched.
  for (int s = ProgramSlot::kFirstSpare; s <= ProgramSlot::kLastSpare; ++s) slots[s] = 0.0;
  for (const ParameterDefault& d : kOtherDefaults) slots[ProgramSlot::SlotOf(d.index)] = d.value;
  // The ratio for the default transpose of 0.5, stored directly.
  slots[ProgramSlot::kTransposeRatio] = 1.0;
}

double ProgramValues::TransposeRatio(double v) {
  // A value of 0.5 returns exactly 1.0 without calling pow.
  if (v == 0.5) return 1.0;
  // Both branches map v linearly onto -12 to +12 semitones. For example, v = 0.75 gives 12 * 2 *
  // 0.25 = 6 semitones, a ratio of about 1.414, and v = 0 gives -12, a ratio of 0.5.
  const double semitones = v > 0.5 ? 12.0 * 2.0 * (v - 0.5) : -12.0 * (1.0 - 2.0 * v);
  return std::pow(1.0594630943592953, semitones);
}
