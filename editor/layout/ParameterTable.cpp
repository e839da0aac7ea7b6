/*
 * Builds at compile time one row per host parameter index, holding name, group, unit label, step,
 * maximum and whether the index is declared, and declares parameters to the framework from it.
 * Oscillator 1's rows are written once and copied for the other oscillators with their digit
 * substituted. The upper named indices come from a second list, and the reserved indices get
 * generated names. Static asserts check that every text fits the framework's fixed fields and that
 * every row sits at the index it names, so runtime lookups only bound-check the index and read the
 * table.
 */
#include "editor/layout/ParameterTable.h"

#include <array>

namespace {

using namespace ParameterIndex;

// Size of Row's name and group buffers; each text must be one shorter to leave room for the
// terminator.
constexpr int kTextBytes = PluginParameter::kTextBytes;
constexpr int kOscillatorRows = kOscillatorRowCount;
constexpr int kFirstUpper = kFirstAfterOscillators;
// kUpper covers kFirstUpper through kLastUpper inclusive, so its length is their difference plus
// one.
constexpr int kLastUpper = kLastNamed;

// Steps that only set six display decimals; the divisions give the nearest doubles.
constexpr double kThird = 1.0 / 3.0;
constexpr double kSixth = 1.0 / 6.0;
constexpr double kSeventh = 1.0 / 7.0;
// Step given to every reserved index.
constexpr double kReservedStep = 0.1;
// Maximum of the sub-oscillator amount alone; every other declared index tops out at 1.0.
constexpr double kSubOscMax = 1.259;

// One source entry. index is checked against the row's position, name is null only for an index
// left undeclared, and step is the declared step size.
struct RowText {
  int index;  // oscillator 1's index for the oscillator rows
  const char* name;
  const char* label;
  const char* group;
  double step;
};

// Oscillator 1; oscillators 2 and 3 are these with every '1' replaced by their own digit.
constexpr RowText kOscillator1[kOscillatorRows] = {
    {OscillatorParameter(0, OscillatorRow::kOnOff), "Oscillator 1 On/Off", "", "OSC1", 1.0},
    {OscillatorParameter(0, OscillatorRow::kWaveform), "Osc1 Waveform", "", "OSC1", 0.001},
    {OscillatorParameter(0, OscillatorRow::kStartPhase), "Osc1 Start Phase", "", "OSC1", 0.001},
    {OscillatorParameter(0, OscillatorRow::kTune), "Osc1 Tune", "", "OSC1", 0.001},
    {OscillatorParameter(0, OscillatorRow::kVolume), "Osc1 Volume", "", "OSC1", 0.001},
    {OscillatorParameter(0, OscillatorRow::kSaturation), "Osc1 Saturation", "", "OSC1", 0.001},
    {OscillatorParameter(0, OscillatorRow::kPan), "Osc1 Pan", "", "OSC1", 0.001},
    {OscillatorParameter(0, OscillatorRow::kPitch), "Osc1 Pitch", "", "OSC1", 0.001},
    {OscillatorParameter(0, OscillatorRow::kFilterBalance), "Osc1 Filter Balance", "", "OSC1", 0.001},
    {OscillatorParameter(0, OscillatorRow::kFilterCutoff), "Osc1 Filter Cutoff", "", "OSC1", 0.001},
    {OscillatorParameter(0, OscillatorRow::kFilterResonance), "Osc1 Filter Rezo", "", "OSC1", 0.001},
    {OscillatorParameter(0, OscillatorRow::kFilterTypeLeft), "Osc1 Filter Type Left", "", "OSC1", 0.2},
    {OscillatorParameter(0, OscillatorRow::kFilterTypeRight), "Osc1 Filter Type Right", "", "OSC1", 0.2},
    {OscillatorParameter(0, OscillatorRow::kLfoRate), "Osc1 LFO1 Freq.", "Hz", "OSC1", 0.001},
    {OscillatorParameter(0, OscillatorRow::kLinkAllLfos), "Link All LFOs To LFO1", "", "OSC1", 0.001},
    {OscillatorParameter(0, OscillatorRow::kLfoTempoSync), "Osc1 LFO1 Tempo Sync", "", "OSC1", 0.1},
    {OscillatorParameter(0, OscillatorRow::kLfoWaveform), "Osc1 LFO1 Waveform", "", "OSC1", 0.001},
    {OscillatorParameter(0, OscillatorRow::kLfoToVolume), "Osc1 LFO1 to Volume", "", "OSC1", 0.001},
    {OscillatorParameter(0, OscillatorRow::kLfoToTune), "Osc1 LFO1 to Tune", "", "OSC1", 0.001},
    {OscillatorParameter(0, OscillatorRow::kLfoToFilter), "Osc1 LFO1 to Filter", "", "OSC1", 0.001},
    {OscillatorParameter(0, OscillatorRow::kLfoToPan), "Osc1 LFO1 to Pan", "", "OSC1", 0.001},
};

// Indices 63-138 in order; kNeverDeclared is the gap (null name).
constexpr RowText kUpper[kLastUpper - kFirstUpper + 1] = {
    {kVolumeEnvelopeAttack, "Volume Envelope Attack", "s", "", 0.001},
    {kVolumeEnvelopeDecay, "Volume Envelope Decay", "s", "", 0.001},
    {kVolumeEnvelopeSustain, "Volume Envelope Sustain", "%", "", 0.001},
    {kVolumeEnvelopeRelease, "Volume Envelope Release", "s", "", 0.001},
    {kVolumeEnvelopeDuration, "Volume Envelope Duration", "s", "", 0.001},
    {kVolumeEnvelopeVelocity, "Volume Envelope Velocity", "", "", 0.001},
    {kVolumeEnvelopeAmount, "Volume Envelope Amount", "", "", 0.001},
    {kFilterEnvelopeAttack, "Filter Envelope Attack", "s", "", 0.001},
    {kFilterEnvelopeDecay, "Filter Envelope Decay", "s", "", 0.001},
    {kFilterEnvelopeSustain, "Filter Envelope Sustain", "%", "", 0.001},
    {kFilterEnvelopeRelease, "Filter Envelope Release", "s", "", 0.001},
    {kFilterEnvelopeDuration, "Filter Envelope Duration", "s", "", 0.001},
    {kFilterEnvelopeVelocity, "Filter Envelope Velocity", "", "", 0.001},
    {kFilterEnvelopeAmount, "Filter Envelope Amount", "", "", 0.001},
    {kFilterEnvelopeToDistortion, "Filter Envelope To Distortion", "", "", 0.001},
    {kFilterEnvelopeToDynamicShaper, "Filter Envelope To Dyn. Shaper", "", "", 0.001},
    {kAdsrEnvelopeShape, "ADSR Envelope Shape", "", "", 0.001},
    {kSubOscAmount, "Sub-Osc Amount", "", "SUB-OSC", 0.001},
    {kSubOscSolo, "Sub-Osc Solo", "", "SUB-OSC", 1.0},
    {kSubOscToFilter, "Sub-Osc to Filter", "", "SUB-OSC", 1.0},
    {kSubOscToFm, "Sub-Osc to FM", "", "SUB-OSC", 1.0},
    {kSubOscClick, "Sub-Osc Click", "", "SUB-OSC", 0.001},
    {kGlobalTranspose, "Global transpose", "", "", 0.001},
    {kNoteTransposeMode, "Note transpose mode", "", "", 0.1},
    {kPitchBendRange, "Pitch-Bend Range", "", "", kSeventh},
    {kPitchEnvelopeOnOff, "Pitch Envelope On/Off", "", "", 1.0},
    {kPitchEnvelopeAmount, "Pitch Amount", "", "", 0.001},
    {kPitchEnvelopeDuration, "Pitch Duration", "", "", 0.001},
    {kPitchEnvelopePower, "Pitch Power", "", "", 0.001},
    {kPitchEnvelopeDown, "Pitch Down", "", "", 0.001},
    {kUnisonVoices, "Unison Voices", "", "", 0.001},
    {kUnisonDetune, "Unison Detune", "", "", 0.001},
    {kFmCarrierAmount, "FM 1.00 carrier amount", "", "FM", 0.001},
    {kEqBassRange, "EQ Bass Range", "", "EQ", 0.001},
    {kEqMidRange, "EQ Mid Range", "", "EQ", 0.001},
    {kEqHighRange, "EQ High Range", "", "EQ", 0.001},
    {kEqLowPassHighPassFilter, "EQ Low-Pass/High-Pass Filter", "", "EQ", 0.001},
    {kDistortionUnitOnOff, "Distortion Unit On/Off", "", "DISTO", 1.0},
    {kDistortionAmount, "Distortion Amount", "", "DISTO", 0.001},
    {kDistortionType, "Distortion Type", "", "DISTO", 0.001},
    {kDistortionMode, "Distortion Mode", "", "DISTO", kThird},
    {kDistortionCurveInterpolation, "Distortion Curve Interpolation", "", "DISTO", 0.001},
    {kDynamicShaperAmount, "Dynamic Shaper Amount", "", "DISTO", 0.001},
    {kDynamicShaperInvertShape, "Dynamic Shaper Invert Shape", "", "DISTO", 1.0},
    {kDynamicShaperWaveform, "Dynamic Shaper Waveform", "", "DISTO", kThird},
    {kDynamicShaperMode, "Dynamic Shaper Mode", "", "DISTO", 0.001},
    {kDynamicShaperPolarity, "Dynamic Shaper Polarity", "", "DISTO", kThird},
    {kBitCrusherQuantization, "Bit-Crash Quantization", "", "DISTO", 0.001},
    {kSampleRateReduction, "Sample-Rate Reduction", "", "DISTO", 0.001},
    {kGateCrackLevel, "Gate-Crack Level", "", "DISTO", 0.001},
    {kFilterUnitOnOff, "Filter Unit On/Off", "", "", 1.0},
    {kFilterInputDrive, "Filter Input Drive", "", "", 0.001},
    {kFilterBalance, "Filter 1/2 Balance", "", "", 0.001},
    {kFilterCutoffFrequency, "Filter Cutoff Frequency", "Hz", "", 0.001},
    {kFilterResonanceBandwidth, "Filter Resonance/Band-Width", "", "", 0.001},
    {kFilter1Type, "Filter 1 Type", "", "", 0.25},
    {kFilter2Type, "Filter 2 Type", "", "", kSixth},
    {kFilterTransitionSpeed, "Filter FX Transition Speed", "", "", kThird},
    {kModulationFxOnOff, "Modulation Fx Unit On/Off", "", "", 1.0},
    {kRingModulationAmount, "Ring Modulation Amount", "", "", 0.001},
    {kRingModulationFrequency, "Ring Modulation Frequency", "Hz", "", 0.1},
    {kRingModulationWaveform, "Ring Modulation Waveform", "", "", 0.2},
    {kPhaserDepth, "Phaser Depth", "", "", 0.001},
    {kPhaserFeedback, "Phaser Feedback", "", "", 0.001},
    {kPhaserRate, "Phaser Rate", "Hz", "", 0.001},
    {kTempoDelayAmount, "Tempo Delay Amount", "", "DELAY", 0.001},
    {kTempoDelayFeedback, "Tempo Delay Feedback", "", "DELAY", 0.001},
    {kTempoDelayDamping, "Tempo Delay Dump", "", "DELAY", 0.001},
    {kTempoDelaySpread, "Tempo Delay Spread", "", "DELAY", 0.001},
    {kBypassAllEffects, "Bypass all effects", "", "Output Group", 1.0},
    {kLimitOutput, "Limit output", "", "", 1.0},
    {kOutputStereoPanning, "Output Stereo Panning", "", "Output Group", 0.001},
    {kOutputSaturation, "Output Saturation", "", "Output Group", 0.001},
    {kOutputDryWetMix, "Output Dry/Wet Mix", "", "Output Group", 0.001},
    {kHqFilter, nullptr, "", "", 1.0},
    {kOutputVolume, "Output Volume", "", "Output Group", 0.001},
};

// "Reserved_Param_" and two digits for index - kFirstReserved.
constexpr char kReservedName[] = "Reserved_Param_00";
constexpr int kReservedDigitsAt = sizeof kReservedName - 3;

// The built row holds the name and group in fixed buffers so the oscillator digit can be
// rewritten, while the label only points at the source text. declared stays false for rows no loop
// fills.
struct Row {
  char name[kTextBytes];
  char group[kTextBytes];
  const char* label;
  double step;
  double max;
  bool declared;
};

// Counts characters up to the terminator and needs a non-null pointer, which is why kUpper's names
// are checked for null before the call.
constexpr int TextLength(const char* text) {
  int length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

// Every text must fit the framework's 32-byte fields with their terminator.
constexpr bool AllTextsFit() {
  // Oscillator rows are checked as written; swapping one digit for another keeps each length, so
  // the copies for oscillators 2 and 3 fit too.
  for (const RowText& t : kOscillator1) {
    if (TextLength(t.name) >= kTextBytes || TextLength(t.group) >= kTextBytes ||
        TextLength(t.label) >= kTextBytes)
      return false;
  }
  for (const RowText& t : kUpper) {
    if ((t.name && TextLength(t.name) >= kTextBytes) || TextLength(t.group) >= kTextBytes ||
        TextLength(t.label) >= kTextBytes)
      return false;
  }
  return true;
}
// A failing check stops the build, so CopyTextReplacingOne never writes past a buffer.
static_assert(AllTextsFit(), "a parameter text does not fit 31 characters");

// Each row names its own index, so a wrong name or a shifted row does not compile.
template <int kRows>
constexpr bool RowsAtTheirIndex(const RowText (&rows)[kRows], int first) {
  for (int i = 0; i < kRows; ++i) {
    // Row 0 must name first, row 1 first + 1, and so on, so a row inserted or dropped in the
    // middle shifts every later index and fails.
    if (rows[i].index != first + i) return false;
  }
  return true;
}
// Ties kOscillator1's first row to oscillator 1's on/off index and requires the rest to follow
// consecutively.
static_assert(RowsAtTheirIndex(kOscillator1, OscillatorParameter(0, OscillatorRow::kOnOff)));
static_assert(RowsAtTheirIndex(kUpper, kFirstUpper));

// Copies `text`, writing `digit` for every '1' when `digit` is not 0.
constexpr void CopyTextReplacingOne(char (&out)[kTextBytes], const char* text, char digit) {
  int i = 0;
  // Digit '2' turns "Osc1 LFO1 Freq." into "Osc2 LFO2 Freq." and group "OSC1" into "OSC2". Digit
  // '1' leaves the text unchanged, and '\0' means no substitution for the upper and reserved rows.
  for (; text[i] != '\0'; ++i) out[i] = (digit != '\0' && text[i] == '1') ? digit : text[i];
  out[i] = '\0';
}

// Marks the row declared; every caller passes a non-null name.
constexpr void FillRow(Row& row, const RowText& text, char digit, double max) {
  CopyTextReplacingOne(row.name, text.name, digit);
  CopyTextReplacingOne(row.group, text.group, digit);
  row.label = text.label;
  row.step = text.step;
  row.max = max;
  row.declared = true;
}

constexpr std::array<Row, ParameterIndex::kCount> BuildTable() {
  // table{} value-initialises, so every declared flag starts false and every buffer empty before
  // the loops run.
  std::array<Row, ParameterIndex::kCount> table{};
  for (Row& row : table) {
    // Defaults for rows no loop fills, such as kNeverDeclared: empty label, step and max of 1.0.
    row.label = "";
    row.step = 1.0;
    row.max = 1.0;
  }
  for (int osc = 0; osc < kOscillatorCount; ++osc) {
    const char digit = static_cast<char>('1' + osc);
    // Oscillator blocks lie back to back, each kOscillatorRows long, with oscillator osc's digit
    // written over every '1'.
    for (int offset = 0; offset < kOscillatorRows; ++offset)
      FillRow(table[osc * kOscillatorRows + offset], kOscillator1[offset], digit, 1.0);
  }
  for (int index = kFirstUpper; index <= kLastUpper; ++index) {
    const RowText& text = kUpper[index - kFirstUpper];
    // The null-named entry for kNeverDeclared is skipped, leaving its row undeclared, as the
    // assert after the table checks.
    if (!text.name) continue;
    FillRow(table[index], text, '\0', index == ParameterIndex::kSubOscAmount ? kSubOscMax : 1.0);
  }
  // Reserved indices start at kFirstReserved, and each name carries n as two decimal digits.
  for (int n = 0; n < kReservedCount; ++n) {
    Row& row = table[ParameterIndex::kFirstReserved + n];
    // kReservedName is copied as a template; its two zero digits are overwritten next.
    FillRow(row, RowText{kFirstReserved + n, kReservedName, "", "Reserved", kReservedStep}, '\0', 1.0);
    // kReservedName holds 17 characters plus the terminator, so sizeof is 18 and the digits go at
    // positions 15 and 16. n = 7 gives "Reserved_Param_07" and n = 12 gives "Reserved_Param_12";
    // two digits cover n from 0 to 99.
    row.name[kReservedDigitsAt] = static_cast<char>('0' + n / 10);
    row.name[kReservedDigitsAt + 1] = static_cast<char>('0' + n % 10);
  }
  return table;
}

// Built once during compilation; every runtime lookup reads this constant.
constexpr std::array<Row, ParameterIndex::kCount> kTable = BuildTable();
static_assert(!kTable[ParameterIndex::kNeverDeclared].declared);

}  // namespace

// The range is tested first, so kTable is never read outside its bounds; negative indices and
// indices of kCount or more return false.
bool IsDeclaredParameter(int index) {
  return index >= 0 && index < ParameterIndex::kCount && kTable[index].declared;
}

// Returns "" rather than null for undeclared or out-of-range indices, so callers can use the
// result as text directly.
const char* ParameterName(int index) { return IsDeclaredParameter(index) ? kTable[index].name : ""; }

const char* ParameterLabel(int index) {
  return IsDeclaredParameter(index) ? kTable[index].label : "";
}

// Undeclared indices leave the parameter untouched.
void DeclareParameter(PluginParameter& parameter, int index, const ProgramValues& current) {
  if (!IsDeclaredParameter(index)) return;
  const Row& row = kTable[index];
  // The default comes from the current program's slot for this index; an index with no slot
  // (kNone) defaults to 0.0.
  const int slot = ProgramValues::SlotForIndex(index);
  const double defaultValue = slot == ProgramSlot::kNone ? 0.0 : current[slot];
  // Every parameter is declared as a double from 0.0 to row.max, so the sub-oscillator amount
  // spans 0 to 1.259 and all others 0 to 1.
  parameter.DeclareDouble(row.name, defaultValue, 0.0, row.max, row.step, row.label, row.group,
                          1.0);
}

void DeclareParameterRange(PluginParameter* parameters, int first, int last,
                           const ProgramValues& current) {
  // A null list makes the call do nothing.
  if (!parameters) return;
  // first and last are clamped to the table: first -5 and last 200 declare 0 to kCount - 1, and
  // first greater than last declares nothing.
  if (first < 0) first = 0;
  if (last >= ParameterIndex::kCount) last = ParameterIndex::kCount - 1;
  // Each parameter is declared at its own index in the list, so the list must hold at least last +
  // 1 entries.
  for (int index = first; index <= last; ++index) DeclareParameter(parameters[index], index, current);
}
