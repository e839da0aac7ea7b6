#include "presets/VstXSynthProgram.h"

#include <algorithm>
#include <cmath>

#include "effects/Distortion.h"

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

void VstXSynthProgram::BuildKeyTable() {
  for (int i = 0; i < kNamedKeyCount; ++i) {
    m_KeyTable[i] = std::string(kParameterKeys[static_cast<std::size_t>(i)]);
  }
  for (int i = kFirstReservedIndex; i < kParameterCount; ++i) {
    const int n = i - kFirstReservedIndex;  // two digits, 00 to 20
    std::string key = "Reserved_";
    key += static_cast<char>('0' + n / 10);
    key += static_cast<char>('0' + n % 10);
    m_KeyTable[i] = key;
  }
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

void VstXSynthProgram::SetName(std::string_view name) {
  name = name.substr(0, std::min(name.find('\0'), kMaxNameLength));
  m_Name.assign(name);
  std::replace_if(
      m_Name.begin(), m_Name.end(), [](char c) { return c == '\r' || c == '\n' || c == ';'; }, ' ');
}

const std::string& VstXSynthProgram::KeyOf(int index) const {
  static const std::string kNoKey;
  const auto it = m_KeyTable.find(index);
  return it == m_KeyTable.end() ? kNoKey : it->second;
}

}  // namespace Quarnholt
