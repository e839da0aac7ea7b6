// The names of the 160 host parameter indices and of the 161 record slots of a ProgramValues
// block. The two number spaces overlap (slot 133 holds parameter 132), so code names a parameter
// with ParameterIndex and reaches its stored value through ProgramSlot::SlotOf, never by number.
#pragma once

#include <array>

namespace ParameterIndex {

constexpr int kCount = 160;

// The three oscillators own 21 consecutive indices each: oscillator n (0-2) starts at 21n.
constexpr int kOscillatorCount = 3;
constexpr int kOscillatorRowCount = 21;

// One oscillator's parameters in index order, named after oscillator 1's host names.
enum class OscillatorRow : int {
  kOnOff,             // "Oscillator 1 On/Off"
  kWaveform,          // "Osc1 Waveform"
  kStartPhase,        // "Osc1 Start Phase"
  kTune,              // "Osc1 Tune"
  kVolume,            // "Osc1 Volume"
  kSaturation,        // "Osc1 Saturation"
  kPan,               // "Osc1 Pan"
  kPitch,             // "Osc1 Pitch"
  kFilterBalance,     // "Osc1 Filter Balance"
  kFilterCutoff,      // "Osc1 Filter Cutoff"
  kFilterResonance,   // "Osc1 Filter Rezo"
  kFilterTypeLeft,    // "Osc1 Filter Type Left"
  kFilterTypeRight,   // "Osc1 Filter Type Right"
  kLfoRate,           // "Osc1 LFO1 Freq."
  kLinkAllLfos,       // "Link All LFOs To LFO1"
  kLfoTempoSync,      // "Osc1 LFO1 Tempo Sync"
  kLfoWaveform,       // "Osc1 LFO1 Waveform"
  kLfoToVolume,       // "Osc1 LFO1 to Volume"
  kLfoToTune,         // "Osc1 LFO1 to Tune"
  kLfoToFilter,       // "Osc1 LFO1 to Filter"
  kLfoToPan,          // "Osc1 LFO1 to Pan"
};

// The index of `row` of oscillator `oscillator` (0-2).
constexpr int OscillatorParameter(int oscillator, OscillatorRow row) {
  return oscillator * kOscillatorRowCount + static_cast<int>(row);
}
constexpr int kFirstAfterOscillators = kOscillatorCount * kOscillatorRowCount;  // 63

constexpr bool IsOscillatorParameter(int index) { return index >= 0 && index < kFirstAfterOscillators; }
// For an oscillator parameter: its oscillator (0-2) and its row.
constexpr int OscillatorOf(int index) { return index / kOscillatorRowCount; }
constexpr OscillatorRow OscillatorRowOf(int index) {
  return static_cast<OscillatorRow>(index % kOscillatorRowCount);
}

constexpr int kVolumeEnvelopeAttack = 63;
constexpr int kVolumeEnvelopeDecay = 64;
constexpr int kVolumeEnvelopeSustain = 65;
constexpr int kVolumeEnvelopeRelease = 66;
constexpr int kVolumeEnvelopeDuration = 67;
constexpr int kVolumeEnvelopeVelocity = 68;
constexpr int kVolumeEnvelopeAmount = 69;
constexpr int kFilterEnvelopeAttack = 70;
constexpr int kFilterEnvelopeDecay = 71;
constexpr int kFilterEnvelopeSustain = 72;
constexpr int kFilterEnvelopeRelease = 73;
constexpr int kFilterEnvelopeDuration = 74;
constexpr int kFilterEnvelopeVelocity = 75;
constexpr int kFilterEnvelopeAmount = 76;
constexpr int kFilterEnvelopeToDistortion = 77;
constexpr int kFilterEnvelopeToDynamicShaper = 78;
constexpr int kAdsrEnvelopeShape = 79;
constexpr int kSubOscAmount = 80;  // the only range beyond 1.0
constexpr int kSubOscSolo = 81;
constexpr int kSubOscToFilter = 82;
constexpr int kSubOscToFm = 83;
constexpr int kSubOscClick = 84;
constexpr int kGlobalTranspose = 85;
constexpr int kNoteTransposeMode = 86;
constexpr int kPitchBendRange = 87;
constexpr int kPitchEnvelopeOnOff = 88;
constexpr int kPitchEnvelopeAmount = 89;    // "Pitch Amount"
constexpr int kPitchEnvelopeDuration = 90;  // "Pitch Duration"
constexpr int kPitchEnvelopePower = 91;     // "Pitch Power"
constexpr int kPitchEnvelopeDown = 92;      // "Pitch Down"
constexpr int kUnisonVoices = 93;
constexpr int kUnisonDetune = 94;
constexpr int kFmCarrierAmount = 95;  // "FM 1.00 carrier amount"
constexpr int kEqBassRange = 96;
constexpr int kEqMidRange = 97;
constexpr int kEqHighRange = 98;
constexpr int kEqLowPassHighPassFilter = 99;
constexpr int kDistortionUnitOnOff = 100;
constexpr int kDistortionAmount = 101;
constexpr int kDistortionType = 102;
constexpr int kDistortionMode = 103;
constexpr int kDistortionCurveInterpolation = 104;
constexpr int kDynamicShaperAmount = 105;
constexpr int kDynamicShaperInvertShape = 106;
constexpr int kDynamicShaperWaveform = 107;
constexpr int kDynamicShaperMode = 108;
constexpr int kDynamicShaperPolarity = 109;
constexpr int kBitCrusherQuantization = 110;  // "Bit-Crash Quantization"
constexpr int kSampleRateReduction = 111;
constexpr int kGateCrackLevel = 112;
constexpr int kFilterUnitOnOff = 113;
constexpr int kFilterInputDrive = 114;
constexpr int kFilterBalance = 115;  // "Filter 1/2 Balance"
constexpr int kFilterCutoffFrequency = 116;
constexpr int kFilterResonanceBandwidth = 117;
constexpr int kFilter1Type = 118;
constexpr int kFilter2Type = 119;
constexpr int kFilterTransitionSpeed = 120;  // "Filter FX Transition Speed"
constexpr int kModulationFxOnOff = 121;
constexpr int kRingModulationAmount = 122;
constexpr int kRingModulationFrequency = 123;
constexpr int kRingModulationWaveform = 124;
constexpr int kPhaserDepth = 125;
constexpr int kPhaserFeedback = 126;
constexpr int kPhaserRate = 127;
constexpr int kTempoDelayAmount = 128;
constexpr int kTempoDelayFeedback = 129;
constexpr int kTempoDelayDamping = 130;  // "Tempo Delay Dump"
constexpr int kTempoDelaySpread = 131;
constexpr int kBypassAllEffects = 132;
constexpr int kLimitOutput = 133;
constexpr int kOutputStereoPanning = 134;
constexpr int kOutputSaturation = 135;
constexpr int kOutputDryWetMix = 136;
constexpr int kHqFilter = 137;  // has a preset-text key, but no declaration and no record slot
constexpr int kOutputVolume = 138;

// 0-95 are applied to the voices, 96-138 to the effect units and the output stage.
constexpr int kFirstEffect = kEqBassRange;
constexpr int kLastEffect = kOutputVolume;

constexpr int kNeverDeclared = kHqFilter;  // keeps the framework's neutral values for good
constexpr int kLastNamed = kOutputVolume;  // the last index with a name of its own
// 139-159: "Reserved_Param_00" to "Reserved_Param_20"; no record slot, default 0.0, no effect.
constexpr int kFirstReserved = 139;
constexpr int kLastReserved = kCount - 1;
constexpr int kReservedCount = kLastReserved - kFirstReserved + 1;

}  // namespace ParameterIndex

namespace ProgramSlot {

constexpr int kCount = 161;
constexpr int kNone = -1;  // what SlotOf answers for an index without a slot

// Slots that no parameter index maps to.
constexpr int kUnused = 100;          // left alone by SetDefaults and never read
constexpr int kFirstSpare = 139;      // 139-159: 0.0 in every block, changed by nothing
constexpr int kLastSpare = 159;
constexpr int kTransposeRatio = 160;  // 2^(2v - 1) of ParameterIndex::kGlobalTranspose, 0.5 to 2
static_assert(kTransposeRatio == kCount - 1 && kLastSpare == kTransposeRatio - 1);

namespace Detail {

namespace P = ParameterIndex;

// Inside an oscillator group the pitch is stored before tune, volume, saturation and pan.
constexpr int kOscillatorRowSlot[P::kOscillatorRowCount] = {0,  1,  2,  4,  5,  6,  7,
                                                            3,  8,  9,  10, 11, 12, 13,
                                                            14, 15, 16, 17, 18, 19, 20};

// The slots of parameters 63 to 138, by index - 63.
constexpr int kUpperSlot[P::kLastNamed - P::kFirstAfterOscillators + 1] = {
    63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,
    81,  82,  83,  84,                                      // 63-84 keep their number
    93,  94,  95,                                           // 85-87: transpose, bend range
    85,  86,  87,  88,  89,                                 // 88-92: pitch envelope
    90,  91,  92,                                           // 93-95: unison, FM
    96,  97,  98,  99,                                      // 96-99: equaliser
    116,                                                    // 100: distortion on/off
    112, 113, 114, 115,                                     // 101-104: distortion
    117, 118, 119, 120, 121,                                // 105-109: dynamic shaper
    109, 110, 111,                                          // 110-112: crusher, rate, gate
    101, 102, 103, 104, 105, 106, 107, 108,                 // 113-120: filter unit
    128,                                                    // 121: modulation effects on/off
    122, 123, 124, 125, 126, 127,                           // 122-127: ring modulator, phaser
    129, 130, 131, 132, 133, 134, 135, 136, 137,            // 128-136: delay, output
    kNone,                                                  // 137
    138};                                                   // 138

constexpr std::array<int, P::kCount> BuildSlotOfIndex() {
  std::array<int, P::kCount> table{};
  for (int index = 0; index < P::kCount; ++index) {
    if (P::IsOscillatorParameter(index)) {
      table[index] = P::OscillatorOf(index) * P::kOscillatorRowCount +
                     kOscillatorRowSlot[static_cast<int>(P::OscillatorRowOf(index))];
    } else if (index <= P::kLastNamed) {
      table[index] = kUpperSlot[index - P::kFirstAfterOscillators];
    } else {
      table[index] = kNone;
    }
  }
  return table;
}

constexpr std::array<int, P::kCount> kSlotOfIndex = BuildSlotOfIndex();

// Every slot below 139 but kUnused holds exactly one parameter, and nothing else maps anywhere.
constexpr bool IsOneToOne() {
  std::array<int, kCount> users{};
  for (int slot : kSlotOfIndex) {
    if (slot == kNone) continue;
    if (slot < 0 || slot >= kFirstSpare || slot == kUnused) return false;
    ++users[slot];
  }
  for (int slot = 0; slot < kFirstSpare; ++slot) {
    if (users[slot] != (slot == kUnused ? 0 : 1)) return false;
  }
  return true;
}
static_assert(IsOneToOne(), "the index-to-slot table must be a permutation");

}  // namespace Detail

// The record slot of a parameter index, or kNone for 137, 139-159 and indices outside 0-159.
constexpr int SlotOf(int parameterIndex) {
  return parameterIndex < 0 || parameterIndex >= ParameterIndex::kCount
             ? kNone
             : Detail::kSlotOfIndex[parameterIndex];
}

// The slot of an oscillator parameter: SlotOf(OscillatorParameter(oscillator, row)).
constexpr int OscillatorSlot(int oscillator, ParameterIndex::OscillatorRow row) {
  return SlotOf(ParameterIndex::OscillatorParameter(oscillator, row));
}

// The parameter index stored in `slot`, or kNone for kUnused, the spare slots, kTransposeRatio
// and slots outside 0-160.
constexpr int ParameterOf(int slot) {
  for (int index = 0; index < ParameterIndex::kCount; ++index) {
    if (Detail::kSlotOfIndex[index] == slot && slot != kNone) return index;
  }
  return kNone;
}

static_assert(SlotOf(ParameterIndex::kGlobalTranspose) == 93 &&
              ParameterOf(85) == ParameterIndex::kPitchEnvelopeOnOff &&
              SlotOf(ParameterIndex::kBypassAllEffects) == 133);

}  // namespace ProgramSlot
