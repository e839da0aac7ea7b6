#include "presets/VstXSynthProgram.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "effects/Distortion.h"
#include "effects/FilterUnit.h"
#include "presets/ProgramFiles.h"
#include "voice/WaveformProvider.h"

namespace Quarnholt {

const std::string kDistortionCurveDataKey = "DistortionCurveData";
const std::string kOscWaveDataKey = "OscWaveData";

namespace {

constexpr int kCurveTypeIndex = 102;
constexpr int kFirstReservedIndex = 139;

struct StartingValue {
  int index;
  double value;
};

// Over the defaults: three sines at slightly different tunes with a pitch sweep.
constexpr StartingValue kStartingValues[] = {
    {4, 0.3},   {13, 0.05}, {21, 1.0},  {24, 0.55}, {25, 0.3},  {33, 0.25}, {34, 0.05}, {42, 1.0},
    {45, 0.45}, {46, 0.3},  {55, 0.05}, {89, 0.4},  {90, 0.15}, {91, 0.7},  {94, 0.0}};

constexpr const char* kNameKey = "Name";
constexpr int kFilterMode1Index = 118;
constexpr int kFilterMode2Index = 119;
constexpr bool IsWaveformIndex(int i) { return i == 1 || i == 22 || i == 43; }
constexpr std::size_t kMaxNameReadLength = 32;

const char* const kFilterMode1Names[] = {"RBJ LowPass", "RBJ HighPass", "RBJ BandPass 1",
                                         "RBJ BandStop"};
const char* const kFilterMode2Names[] = {
    "Chebyshev HighPass 12dB", "Chebyshev HighPass 24dB", "Chebyshev LowPass 12dB",
    "Chebyshev LowPass 24dB",  "Butterworth BandPass 12dB", "Butterworth BandStop 12dB"};

// floor(steps * v + 0.5), or -1 when that is no usable number.
int StepOf(double v, int steps) {
  const double s = std::floor(v * steps + 0.5);
  return std::isfinite(s) && s >= 0.0 && s <= steps ? static_cast<int>(s) : -1;
}

const char* SelectorName(int index, double v) {
  if (IsWaveformIndex(index)) {
    const int w = StepOf(v, 40);
    return WaveformName(w < 0 ? 0 : w);
  }
  if (index == 102) return CurveTypeName(static_cast<unsigned>(CurveTypeOfValue(v)));
  if (index == kFilterMode1Index) {
    const int t = StepOf(v, 3);
    return t < 0 ? "" : kFilterMode1Names[t];
  }
  if (index == kFilterMode2Index) {
    const int t = StepOf(v, 5);
    return t < 0 ? "" : kFilterMode2Names[t];
  }
  return nullptr;
}

// "%g" in the classic locale: the host's locale must not turn the decimal point into a comma.
void AppendNumber(std::string& out, double v) {
  char buffer[32];
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6);
  out.append(buffer, r.ptr);
}

// What the runtime's atof makes of a text, in the classic locale: leading blanks skipped, the
// longest numeric prefix, 0.0 when there is none; a number beyond double's range is infinite.
double ReadNumber(std::string_view text) {
  const std::size_t i = text.find_first_not_of(" \t\n\v\f\r");
  if (i == std::string_view::npos) return 0.0;
  const bool negative = text[i] == '-';
  const char* first = text.data() + i + (text[i] == '+' || text[i] == '-' ? 1 : 0);
  const char* last = text.data() + text.size();
  if (first < last && (*first == '+' || *first == '-')) return 0.0;
  double v = 0.0;
  const std::from_chars_result r = std::from_chars(first, last, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    const std::string_view digits(first, static_cast<std::size_t>(r.ptr - first));
    const std::size_t e = digits.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
    v = tiny ? 0.0 : HUGE_VAL;
  } else if (r.ec != std::errc()) {
    v = 0.0;
  }
  return negative ? -v : v;
}

// The value text of a line that carries key, as the writer lays it out ("key = value;"):
// from the second character after the first "=" up to the first ";". False when the line is
// not usable: no key, no "=" or ";", or the ";" not more than two characters after the "=".
bool ValueOfLine(std::string_view line, std::string_view key, std::string_view& value) {
  if (line.find(key) == std::string_view::npos) return false;
  const std::size_t eq = line.find('=');
  const std::size_t semi = line.find(';');
  if (eq == std::string_view::npos || semi == std::string_view::npos || semi <= eq + 2)
    return false;
  value = line.substr(eq + 2, semi - (eq + 2));
  return true;
}

// A preset text starts with its name line: "Name", blanks, "=", then somewhere a ";" (the name
// itself may be empty); a UTF-8 byte-order mark before it is allowed.
bool IsNameLine(std::string_view line) {
  if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  if (line.substr(0, 4) != kNameKey) return false;
  const std::size_t eq = line.find_first_not_of(" \t", 4);
  return eq != std::string_view::npos && line[eq] == '=' && line.find(';', eq) != std::string_view::npos;
}

}  // namespace

int CurveTypeOfValue(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::floor(std::clamp(v, 0.0, 1.0) * 41.0 + 0.5));
}

VstXSynthProgram::VstXSynthProgram() {
  BuildKeyTable();
  m_Values.SetDefaults();
  for (const StartingValue& s : kStartingValues)
    m_Values[ProgramValues::SlotForIndex(s.index)] = s.value;
  m_Name = "Basic Bass Drum";
}

VstXSynthProgram::~VstXSynthProgram() = default;

void VstXSynthProgram::BuildKeyTable() { m_KeyTable = &SharedKeyTable(); }

const std::map<int, std::string>& VstXSynthProgram::SharedKeyTable() {
  static const std::map<int, std::string> table = [] {
    std::map<int, std::string> keys;
    for (int i = 0; i < kNamedKeyCount; ++i) keys[i] = std::string(kParameterKeys[static_cast<std::size_t>(i)].key);
    for (int i = kFirstReservedIndex; i < kParameterCount; ++i) {
      const int n = i - kFirstReservedIndex;  // two digits, 00 to 20
      std::string key = "Reserved_";
      key += static_cast<char>('0' + n / 10);
      key += static_cast<char>('0' + n % 10);
      keys[i] = key;
    }
    return keys;
  }();
  return table;
}

double VstXSynthProgram::GetValueByIndex(int index) const {
  const int slot = ProgramValues::SlotForIndex(index);
  return slot == ProgramSlot::kNone ? 0.0 : m_Values[slot];
}

void VstXSynthProgram::SetValueByIndex(int index, double value) {
  const int slot = ProgramValues::SlotForIndex(index);
  if (slot == ProgramSlot::kNone) return;
  // A NaN read from a file would otherwise reach the engine through the current values.
  m_Values[slot] = std::isnan(value) ? 0.0 : std::max(std::min(value, 1.0), 0.0);
}

std::vector<double> VstXSynthProgram::BuildStateVector(const Distortion& curveSource) const {
  std::vector<double> state;
  state.reserve(kStateDoubles);
  const double* curve =
      curveSource.FactoryCurveData(CurveTypeOfValue(GetValueByIndex(kCurveTypeIndex)));
  state.assign(curve, curve + Distortion::kPointCount);
  for (int i = 0; i < kParameterCount; ++i) state.push_back(GetValueByIndex(i));
  return state;
}

std::string VstXSynthProgram::ToText(const std::string& curveText,
                                     const std::string& waveformText) const {
  std::string text;
  text.reserve(curveText.size() + waveformText.size() + 8192);
  text += "Name = ";
  text += m_Name;
  text += ";\n";
  for (int i = 0; i < kParameterCount; ++i) {
    text += KeyOf(i);
    text += " = ";
    const double v = GetValueByIndex(i);
    if (const char* name = SelectorName(i, v)) {
      text += name;
    } else {
      AppendNumber(text, i == kSubOscAmountIndex ? v / kSubOscAmountMax : v);
    }
    text += ";\n";
  }
  text += kDistortionCurveDataKey;
  text += " = ";
  text += curveText;
  text += ";\n";
  text += kOscWaveDataKey;
  text += " = ";
  text += waveformText;
  text += ";\n";
  return text;
}

bool VstXSynthProgram::WriteTextFile(const std::string& path, const std::string& curveText,
                                     const std::string& waveformText) const {
  if (path.empty()) return false;
  return WriteFileSafely(path, ToText(curveText, waveformText));
}

bool VstXSynthProgram::FromText(std::string_view text, std::string& curveText,
                                const VstXSynthProgram* nonFinite) {
  // No preset text holds a NUL; a binary file almost always does.
  const std::size_t firstEnd = std::min(text.find('\n'), text.size());
  if (text.find('\0') != std::string_view::npos || !IsNameLine(text.substr(0, firstEnd))) return false;
  int expected = -1;  // -1 the name line, 0-159 the parameter lines, then the data lines
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    std::string_view value;
    if (expected >= kParameterCount) {
      if (ValueOfLine(line, kDistortionCurveDataKey, value)) curveText.assign(value);
      continue;
    }
    const int index = expected++;
    if (index < 0) {
      if (ValueOfLine(line, kNameKey, value)) SetName(value.substr(0, kMaxNameReadLength));
      continue;
    }
    if (!ValueOfLine(line, KeyOf(index), value)) continue;
    const std::string name(value);
    const int slot = ProgramValues::SlotForIndex(index);
    if (IsWaveformIndex(index)) {
      m_Values[slot] = WaveformIndexFromName(name) / 40.0;
    } else if (index == 102) {
      m_Values[slot] = CurveTypeFromName(name) / 41.0;
    } else if (index == kFilterMode1Index) {
      m_Values[slot] = Filter1TypeFromName(name) / 3.0;
    } else if (index == kFilterMode2Index) {
      m_Values[slot] = Filter2TypeFromName(name) / 5.0;
    } else {
      const double v = ReadNumber(value);
      if (std::isfinite(v))
        SetValueByIndex(index, v);
      else if (nonFinite)
        SetValueByIndex(index, nonFinite->GetValueByIndex(index));
    }
  }
  return true;
}

bool VstXSynthProgram::ReadTextFile(const std::string& path, std::string& curveText,
                                    const VstXSynthProgram* nonFinite) {
  std::string text;
  if (!ReadWholeFile(path, text)) return false;
  return FromText(text, curveText, nonFinite);
}

void VstXSynthProgram::SetName(std::string_view name) {
  name = name.substr(0, std::min(name.find('\0'), kMaxNameLength));
  m_Name.assign(name);
  std::replace_if(
      m_Name.begin(), m_Name.end(), [](char c) { return c == '\r' || c == '\n' || c == ';'; }, ' ');
}

const std::string& VstXSynthProgram::KeyOf(int index) const {
  static const std::string kNoKey;
  const auto it = m_KeyTable->find(index);
  return it == m_KeyTable->end() ? kNoKey : it->second;
}

}  // namespace Quarnholt
