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

#include "base/ProgramValues.h"

namespace Quarnholt {

class Distortion;

// Keys of the two data lines that follow the parameter lines in a preset text file.
extern const std::string kDistortionCurveDataKey;  // "DistortionCurveData"
extern const std::string kOscWaveDataKey;          // "OscWaveData"

// Preset-text keys of parameter indices 0-138. 137 ("HqFilter") has a key but no record slot;
// 139-159 are "Reserved_00" to "Reserved_20".
inline constexpr int kNamedKeyCount = 139;
inline constexpr std::array<std::string_view, kNamedKeyCount> kParameterKeys = {
    // Oscillator 1 (0-20)
    "Osc1OnOff", "OscWaveform1", "OscPhase1", "OscFreq1", "OscVolume1", "OscSat1", "OscPan1",
    "OscPitch1", "OscFilterType1", "OscFilterCutoff1", "OscFilterResonance1",
    "OscFilterType1Left", "OscFilterType1Right", "OscModFrequency1", "Osc1LfoLinkAll",
    "Osc1LfoTempoSync", "Osc1LfoMode", "OscLfoVolumeAmount1", "OscFreqModAmount1",
    "OscFiltModAmount1", "OscLfoPanAmount1",
    // Oscillator 2 (21-41)
    "Osc2OnOff", "OscWaveform2", "OscPhase2", "OscFreq2", "OscVolume2", "OscSat2", "OscPan2",
    "OscPitch2", "OscFilterType2", "OscFilterCutoff2", "OscFilterResonance2",
    "OscFilterType2Left", "OscFilterType2Right", "OscModFrequency2", "Osc2LfoLinkAll",
    "Osc2LfoTempoSync", "Osc2LfoMode", "OscLfoVolumeAmount2", "OscFreqModAmount2",
    "OscFiltModAmount2", "OscLfoPanAmount2",
    // Oscillator 3 (42-62)
    "Osc3OnOff", "OscWaveform3", "OscPhase3", "OscFreq3", "OscVolume3", "OscSat3", "OscPan3",
    "OscPitch3", "OscFilterType3", "OscFilterCutoff3", "OscFilterResonance3",
    "OscFilterType3Left", "OscFilterType3Right", "OscModFrequency3", "Osc3LfoLinkAll",
    "Osc3LfoTempoSync", "Osc3LfoMode", "OscLfoVolumeAmount3", "OscFreqModAmount3",
    "OscFiltModAmount3", "OscLfoPanAmount3",
    // Envelopes, sub-oscillator, transpose, pitch envelope, unison, FM (63-95)
    "EnvAttack", "EnvDecay", "EnvSustain", "EnvRelease", "EnvDuration", "EnvVelocity",
    "EnvAmount", "FilterAttack", "FilterDecay", "FilterSustain", "FilterRelease",
    "FilterDuration", "FilterEnvVelocity", "FilterEnvAmount", "FilterEnvToDistortion",
    "FilterEnvToDynShaper", "AdsrShape", "BassLayerAmount", "BassLayerSolo",
    "BassLayerToFilter", "BassLayerToFm", "BassLayerClick", "GlobalTranspose",
    "NoteTransposeMode", "PitchBendRange", "PitchOnOff", "PitchAmount", "PitchDuration",
    "PitchPower", "PitchDown", "UnisonVoices", "UnisonDetune", "FmAmount",
    // Equaliser, distortion stage (96-112)
    "BassAmount", "MidAmount", "HighAmount", "DumpExpand", "DistortionOnOff", "Distortion",
    "DistortionType", "DistortionLoudness", "DistortionInterpMode", "DynShaper",
    "DynShaperInvert", "DynShaperType", "DynShaperMode", "DynShaperPosNegBoth", "Quantization",
    "SampleRate", "Gate",
    // Filter unit, modulation effects, tempo delay, output (113-138)
    "FilterOnOff", "FilterInputDrive", "FilterType", "FilterCutoff", "FilterResonance",
    "FilterMode1", "FilterMode2", "FilterTransition", "ModulationOnOff", "RingModulationAmount",
    "RingModulationFrequency", "RingModulationWaveForm", "PhaserDepth", "PhaserFeedback",
    "PhaserRate", "TempoDelayAmount", "TempoDelayFeedback", "TempoDelayDump",
    "TempoDelaySpread", "BypassFX", "LimitOutput", "Pan", "Saturation", "DryWet", "HqFilter",
    "Volume"};

// The parameter index (0-138) of a key of the table above, or -1.
constexpr int ParameterIndexOfKey(std::string_view key) {
  for (int i = 0; i < kNamedKeyCount; ++i) {
    if (kParameterKeys[static_cast<std::size_t>(i)] == key) return i;
  }
  return -1;
}

class VstXSynthProgram {
 public:
  static constexpr int kParameterCount = 160;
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

  // The value in the index's record slot; 0.0 for 137, 139-159 and indices outside 0-159.
  double GetValueByIndex(int index) const;
  // Stores the value clamped to [0, 1] (also for the sub-oscillator amount; a NaN stores 0.0) in
  // the index's slot; 137, 139-159 and indices outside 0-159 change nothing.
  void SetValueByIndex(int index, double value);

  // 672 doubles: the factory curve of the program's curve type (parameter 102) taken from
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

// The range of "Sub-Osc Amount" (index 80); the preset text holds it divided by this.
inline constexpr int kSubOscAmountIndex = 80;
inline constexpr double kSubOscAmountMax = 1.259;

}  // namespace Quarnholt
