// One complete sound held outside the engine: its values in record-slot order, its name and the
// key table that names every parameter in the preset text. The factory list, the preset text
// reader and writer and the preset file handlers work on records; the engine never reads one.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/ParameterIds.h"
#include "base/ProgramValues.h"

namespace Quarnholt {

class Distortion;

// Keys of the two data lines that follow the parameter lines in a preset text file.
extern const std::string kDistortionCurveDataKey;  // "DistortionCurveData"
extern const std::string kOscWaveDataKey;          // "OscWaveData"

// Preset-text keys of the named parameters. kHqFilter ("HqFilter") has a key but no record slot;
// the reserved indices are "Reserved_00" to "Reserved_20".
struct ParameterKey {
  int index;
  std::string_view key;
};
inline constexpr int kNamedKeyCount = ParameterIndex::kLastNamed + 1;

namespace KeyRows {
namespace P = ParameterIndex;
inline constexpr std::array<ParameterKey, kNamedKeyCount> kRows = {{
    // Oscillator 1
    {P::OscillatorParameter(0, P::OscillatorRow::kOnOff), "Osc1OnOff"},
    {P::OscillatorParameter(0, P::OscillatorRow::kWaveform), "OscWaveform1"},
    {P::OscillatorParameter(0, P::OscillatorRow::kStartPhase), "OscPhase1"},
    {P::OscillatorParameter(0, P::OscillatorRow::kTune), "OscFreq1"},
    {P::OscillatorParameter(0, P::OscillatorRow::kVolume), "OscVolume1"},
    {P::OscillatorParameter(0, P::OscillatorRow::kSaturation), "OscSat1"},
    {P::OscillatorParameter(0, P::OscillatorRow::kPan), "OscPan1"},
    {P::OscillatorParameter(0, P::OscillatorRow::kPitch), "OscPitch1"},
    {P::OscillatorParameter(0, P::OscillatorRow::kFilterBalance), "OscFilterType1"},
    {P::OscillatorParameter(0, P::OscillatorRow::kFilterCutoff), "OscFilterCutoff1"},
    {P::OscillatorParameter(0, P::OscillatorRow::kFilterResonance), "OscFilterResonance1"},
    {P::OscillatorParameter(0, P::OscillatorRow::kFilterTypeLeft), "OscFilterType1Left"},
    {P::OscillatorParameter(0, P::OscillatorRow::kFilterTypeRight), "OscFilterType1Right"},
    {P::OscillatorParameter(0, P::OscillatorRow::kLfoRate), "OscModFrequency1"},
    {P::OscillatorParameter(0, P::OscillatorRow::kLinkAllLfos), "Osc1LfoLinkAll"},
    {P::OscillatorParameter(0, P::OscillatorRow::kLfoTempoSync), "Osc1LfoTempoSync"},
    {P::OscillatorParameter(0, P::OscillatorRow::kLfoWaveform), "Osc1LfoMode"},
    {P::OscillatorParameter(0, P::OscillatorRow::kLfoToVolume), "OscLfoVolumeAmount1"},
    {P::OscillatorParameter(0, P::OscillatorRow::kLfoToTune), "OscFreqModAmount1"},
    {P::OscillatorParameter(0, P::OscillatorRow::kLfoToFilter), "OscFiltModAmount1"},
    {P::OscillatorParameter(0, P::OscillatorRow::kLfoToPan), "OscLfoPanAmount1"},
    // Oscillator 2
    {P::OscillatorParameter(1, P::OscillatorRow::kOnOff), "Osc2OnOff"},
    {P::OscillatorParameter(1, P::OscillatorRow::kWaveform), "OscWaveform2"},
    {P::OscillatorParameter(1, P::OscillatorRow::kStartPhase), "OscPhase2"},
    {P::OscillatorParameter(1, P::OscillatorRow::kTune), "OscFreq2"},
    {P::OscillatorParameter(1, P::OscillatorRow::kVolume), "OscVolume2"},
    {P::OscillatorParameter(1, P::OscillatorRow::kSaturation), "OscSat2"},
    {P::OscillatorParameter(1, P::OscillatorRow::kPan), "OscPan2"},
    {P::OscillatorParameter(1, P::OscillatorRow::kPitch), "OscPitch2"},
    {P::OscillatorParameter(1, P::OscillatorRow::kFilterBalance), "OscFilterType2"},
    {P::OscillatorParameter(1, P::OscillatorRow::kFilterCutoff), "OscFilterCutoff2"},
    {P::OscillatorParameter(1, P::OscillatorRow::kFilterResonance), "OscFilterResonance2"},
    {P::OscillatorParameter(1, P::OscillatorRow::kFilterTypeLeft), "OscFilterType2Left"},
    {P::OscillatorParameter(1, P::OscillatorRow::kFilterTypeRight), "OscFilterType2Right"},
    {P::OscillatorParameter(1, P::OscillatorRow::kLfoRate), "OscModFrequency2"},
    {P::OscillatorParameter(1, P::OscillatorRow::kLinkAllLfos), "Osc2LfoLinkAll"},
    {P::OscillatorParameter(1, P::OscillatorRow::kLfoTempoSync), "Osc2LfoTempoSync"},
    {P::OscillatorParameter(1, P::OscillatorRow::kLfoWaveform), "Osc2LfoMode"},
    {P::OscillatorParameter(1, P::OscillatorRow::kLfoToVolume), "OscLfoVolumeAmount2"},
    {P::OscillatorParameter(1, P::OscillatorRow::kLfoToTune), "OscFreqModAmount2"},
    {P::OscillatorParameter(1, P::OscillatorRow::kLfoToFilter), "OscFiltModAmount2"},
    {P::OscillatorParameter(1, P::OscillatorRow::kLfoToPan), "OscLfoPanAmount2"},
    // Oscillator 3
    {P::OscillatorParameter(2, P::OscillatorRow::kOnOff), "Osc3OnOff"},
    {P::OscillatorParameter(2, P::OscillatorRow::kWaveform), "OscWaveform3"},
    {P::OscillatorParameter(2, P::OscillatorRow::kStartPhase), "OscPhase3"},
    {P::OscillatorParameter(2, P::OscillatorRow::kTune), "OscFreq3"},
    {P::OscillatorParameter(2, P::OscillatorRow::kVolume), "OscVolume3"},
    {P::OscillatorParameter(2, P::OscillatorRow::kSaturation), "OscSat3"},
    {P::OscillatorParameter(2, P::OscillatorRow::kPan), "OscPan3"},
    {P::OscillatorParameter(2, P::OscillatorRow::kPitch), "OscPitch3"},
    {P::OscillatorParameter(2, P::OscillatorRow::kFilterBalance), "OscFilterType3"},
    {P::OscillatorParameter(2, P::OscillatorRow::kFilterCutoff), "OscFilterCutoff3"},
    {P::OscillatorParameter(2, P::OscillatorRow::kFilterResonance), "OscFilterResonance3"},
    {P::OscillatorParameter(2, P::OscillatorRow::kFilterTypeLeft), "OscFilterType3Left"},
    {P::OscillatorParameter(2, P::OscillatorRow::kFilterTypeRight), "OscFilterType3Right"},
    {P::OscillatorParameter(2, P::OscillatorRow::kLfoRate), "OscModFrequency3"},
    {P::OscillatorParameter(2, P::OscillatorRow::kLinkAllLfos), "Osc3LfoLinkAll"},
    {P::OscillatorParameter(2, P::OscillatorRow::kLfoTempoSync), "Osc3LfoTempoSync"},
    {P::OscillatorParameter(2, P::OscillatorRow::kLfoWaveform), "Osc3LfoMode"},
    {P::OscillatorParameter(2, P::OscillatorRow::kLfoToVolume), "OscLfoVolumeAmount3"},
    {P::OscillatorParameter(2, P::OscillatorRow::kLfoToTune), "OscFreqModAmount3"},
    {P::OscillatorParameter(2, P::OscillatorRow::kLfoToFilter), "OscFiltModAmount3"},
    {P::OscillatorParameter(2, P::OscillatorRow::kLfoToPan), "OscLfoPanAmount3"},
    // Envelopes, sub-oscillator, transpose, pitch envelope, unison, FM
    {P::kVolumeEnvelopeAttack, "EnvAttack"},
    {P::kVolumeEnvelopeDecay, "EnvDecay"},
    {P::kVolumeEnvelopeSustain, "EnvSustain"},
    {P::kVolumeEnvelopeRelease, "EnvRelease"},
    {P::kVolumeEnvelopeDuration, "EnvDuration"},
    {P::kVolumeEnvelopeVelocity, "EnvVelocity"},
    {P::kVolumeEnvelopeAmount, "EnvAmount"},
    {P::kFilterEnvelopeAttack, "FilterAttack"},
    {P::kFilterEnvelopeDecay, "FilterDecay"},
    {P::kFilterEnvelopeSustain, "FilterSustain"},
    {P::kFilterEnvelopeRelease, "FilterRelease"},
    {P::kFilterEnvelopeDuration, "FilterDuration"},
    {P::kFilterEnvelopeVelocity, "FilterEnvVelocity"},
    {P::kFilterEnvelopeAmount, "FilterEnvAmount"},
    {P::kFilterEnvelopeToDistortion, "FilterEnvToDistortion"},
    {P::kFilterEnvelopeToDynamicShaper, "FilterEnvToDynShaper"},
    {P::kAdsrEnvelopeShape, "AdsrShape"},
    {P::kSubOscAmount, "BassLayerAmount"},
    {P::kSubOscSolo, "BassLayerSolo"},
    {P::kSubOscToFilter, "BassLayerToFilter"},
    {P::kSubOscToFm, "BassLayerToFm"},
    {P::kSubOscClick, "BassLayerClick"},
    {P::kGlobalTranspose, "GlobalTranspose"},
    {P::kNoteTransposeMode, "NoteTransposeMode"},
    {P::kPitchBendRange, "PitchBendRange"},
    {P::kPitchEnvelopeOnOff, "PitchOnOff"},
    {P::kPitchEnvelopeAmount, "PitchAmount"},
    {P::kPitchEnvelopeDuration, "PitchDuration"},
    {P::kPitchEnvelopePower, "PitchPower"},
    {P::kPitchEnvelopeDown, "PitchDown"},
    {P::kUnisonVoices, "UnisonVoices"},
    {P::kUnisonDetune, "UnisonDetune"},
    {P::kFmCarrierAmount, "FmAmount"},
    // Equaliser, distortion stage
    {P::kEqBassRange, "BassAmount"},
    {P::kEqMidRange, "MidAmount"},
    {P::kEqHighRange, "HighAmount"},
    {P::kEqLowPassHighPassFilter, "DumpExpand"},
    {P::kDistortionUnitOnOff, "DistortionOnOff"},
    {P::kDistortionAmount, "Distortion"},
    {P::kDistortionType, "DistortionType"},
    {P::kDistortionMode, "DistortionLoudness"},
    {P::kDistortionCurveInterpolation, "DistortionInterpMode"},
    {P::kDynamicShaperAmount, "DynShaper"},
    {P::kDynamicShaperInvertShape, "DynShaperInvert"},
    {P::kDynamicShaperWaveform, "DynShaperType"},
    {P::kDynamicShaperMode, "DynShaperMode"},
    {P::kDynamicShaperPolarity, "DynShaperPosNegBoth"},
    {P::kBitCrusherQuantization, "Quantization"},
    {P::kSampleRateReduction, "SampleRate"},
    {P::kGateCrackLevel, "Gate"},
    // Filter unit, modulation effects, tempo delay, output
    {P::kFilterUnitOnOff, "FilterOnOff"},
    {P::kFilterInputDrive, "FilterInputDrive"},
    {P::kFilterBalance, "FilterType"},
    {P::kFilterCutoffFrequency, "FilterCutoff"},
    {P::kFilterResonanceBandwidth, "FilterResonance"},
    {P::kFilter1Type, "FilterMode1"},
    {P::kFilter2Type, "FilterMode2"},
    {P::kFilterTransitionSpeed, "FilterTransition"},
    {P::kModulationFxOnOff, "ModulationOnOff"},
    {P::kRingModulationAmount, "RingModulationAmount"},
    {P::kRingModulationFrequency, "RingModulationFrequency"},
    {P::kRingModulationWaveform, "RingModulationWaveForm"},
    {P::kPhaserDepth, "PhaserDepth"},
    {P::kPhaserFeedback, "PhaserFeedback"},
    {P::kPhaserRate, "PhaserRate"},
    {P::kTempoDelayAmount, "TempoDelayAmount"},
    {P::kTempoDelayFeedback, "TempoDelayFeedback"},
    {P::kTempoDelayDamping, "TempoDelayDump"},
    {P::kTempoDelaySpread, "TempoDelaySpread"},
    {P::kBypassAllEffects, "BypassFX"},
    {P::kLimitOutput, "LimitOutput"},
    {P::kOutputStereoPanning, "Pan"},
    {P::kOutputSaturation, "Saturation"},
    {P::kOutputDryWetMix, "DryWet"},
    {P::kHqFilter, "HqFilter"},
    {P::kOutputVolume, "Volume"},
}};

// Each row names its own index, so a wrong name or a shifted row does not compile.
constexpr bool RowsAtTheirIndex() {
  for (int i = 0; i < kNamedKeyCount; ++i) {
    if (kRows[static_cast<std::size_t>(i)].index != i) return false;
  }
  return true;
}
static_assert(RowsAtTheirIndex(), "a preset-text key stands in another index's row");
}  // namespace KeyRows

// Indexed by parameter index.
inline constexpr const std::array<ParameterKey, kNamedKeyCount>& kParameterKeys = KeyRows::kRows;

// The parameter index (0-138) of a key of the table above, or -1.
constexpr int ParameterIndexOfKey(std::string_view key) {
  for (int i = 0; i < kNamedKeyCount; ++i) {
    if (kParameterKeys[static_cast<std::size_t>(i)].key == key) return i;
  }
  return -1;
}

class VstXSynthProgram {
 public:
  static constexpr int kParameterCount = ParameterIndex::kCount;
  static constexpr int kStateDoubles = 672;  // 512 curve points, then 160 parameter values
  static constexpr std::size_t kMaxNameLength = 255;  // what a framework program slot holds

  // Defaults, then the starting values of a "Basic Bass Drum" (what a preset text file that
  // lacks a line leaves behind).
  VstXSynthProgram();
  VstXSynthProgram(const VstXSynthProgram&) = default;
  VstXSynthProgram& operator=(const VstXSynthProgram&) = default;
  virtual ~VstXSynthProgram();

  // Gives the record the 160 (index, key) pairs; called by the constructor. They are the same
  // for every record: built once for the process (thread-safe) and shared, so that records are
  // cheap to copy.
  void BuildKeyTable();
  static const std::map<int, std::string>& SharedKeyTable();

  // The value in the index's record slot; 0.0 for an index without a slot or out of range.
  double GetValueByIndex(int index) const;
  // Stores the value clamped to [0, 1] (also for the sub-oscillator amount; a NaN stores 0.0) in
  // the index's slot; an index without a slot or out of range changes nothing.
  void SetValueByIndex(int index, double value);

  // 672 doubles: the factory curve of the program's curve type (kDistortionType) taken from
  // curveSource, then GetValueByIndex(i) for i = 0-159.
  std::vector<double> BuildStateVector(const Distortion& curveSource) const;

  // ---- Preset text: 163 lines, "Name = ...;", one "key = value;" line per parameter index
  // 0-159 (numbers as "%g" in the classic locale; waveforms, curve type and filter types by
  // name), then the curve line and the oscillator-1 waveform line, which is never read back.

  // The whole text. "Sub-Osc Amount" is written normalised (value / 1.259), as every other value
  // is, so that it reads back to itself.
  std::string ToText(const std::string& curveText, const std::string& waveformText) const;
  // ToText into a file, replacing it only once the whole text is written; false when nothing
  // was written (empty path, unwritable folder, failed write).
  bool WriteTextFile(const std::string& path, const std::string& curveText,
                     const std::string& waveformText) const;

  // Reads a preset text positionally into this record: line n must carry the key expected at n,
  // so values of lines that are missing or shifted stay as they were. A text that does not
  // start with a name line ("Name = ...;"), or holds a NUL, is refused (false, nothing
  // changed): it is no preset. A number that is
  // not finite takes the value of the same index in nonFinite when given, else the line is
  // skipped. curveText is set only when a curve line was found.
  bool FromText(std::string_view text, std::string& curveText,
                const VstXSynthProgram* nonFinite = nullptr);
  // FromText on a whole file; false, with nothing changed, for a file that cannot be read, is
  // no regular file or is larger than a preset text can be.
  bool ReadTextFile(const std::string& path, std::string& curveText,
                    const VstXSynthProgram* nonFinite = nullptr);

  ProgramValues& Values() { return m_Values; }
  const ProgramValues& Values() const { return m_Values; }

  const std::string& Name() const { return m_Name; }
  // Stops at a NUL, keeps at most 255 characters, and turns carriage returns, line feeds and
  // ';' into blanks: the name must fit a program slot and must not break a preset text line.
  void SetName(std::string_view name);

  const std::map<int, std::string>& KeyTable() const { return *m_KeyTable; }
  // The key of a parameter index, or an empty text for an index outside 0-159.
  const std::string& KeyOf(int index) const;

 private:
  ProgramValues m_Values;
  std::string m_Name;
  const std::map<int, std::string>* m_KeyTable = nullptr;  // SharedKeyTable()
};

// Curve type floor(clamp(v, 0, 1) * 41 + 0.5) of a "Distortion Type" value; 0 for a NaN.
int CurveTypeOfValue(double v);

// The range of "Sub-Osc Amount"; the preset text holds it divided by this.
inline constexpr double kSubOscAmountMax = 1.259;

}  // namespace Quarnholt
