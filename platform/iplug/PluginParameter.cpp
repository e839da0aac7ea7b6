/*
 * Holds a parameter's declaration and current value, and converts between its own range and the
 * host's 0..1 form through a power curve set by the shape. The step decides both how host values
 * are rounded and how many decimals are printed.
 */
#include "platform/iplug/PluginParameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/iplug/TextCopy.h"

void PluginParameter::DeclareDouble(const char* name, double defaultValue, double minValue,
                                    double maxValue, double step, const char* label,
                                    const char* group, double shape) {
  // A type that is already set is kept; only an undeclared parameter becomes a double.
  if (m_Type == kTypeNone) m_Type = kTypeDouble;
  CopyText(m_Name, sizeof m_Name, name);
  CopyText(m_Label, sizeof m_Label, label);
  CopyText(m_Group, sizeof m_Group, group);
  m_Value = defaultValue;
  m_Min = minValue;
  m_Max = maxValue;
  m_Step = step;
  m_Default = defaultValue;
  m_DisplayPrecision = PrecisionForStep(step);
  m_Shape = shape;
}

int PluginParameter::PrecisionForStep(double step) {
  int precision = 0;
  double s = step;
  // Counts decimals by scaling the step until it is whole, so a step of 0.5 gives 1 after one
  // pass; the count stops at 6 for steps that never become whole.
  while (s != std::floor(s) && precision < 6) {
    ++precision;
    s *= 10.0;
  }
  return precision;
}

void PluginParameter::Set(double value) {
  if (std::isnan(value)) return;
  m_Value = std::clamp(value, m_Min, m_Max);
}

void PluginParameter::SetNormalized(double normalised) {
  if (std::isnan(normalised)) return;
  const double n = std::clamp(normalised, 0.0, 1.0);
  double value = std::pow(n, m_Shape) * (m_Max - m_Min) + m_Min;
  // Example with range 0..10, step 1 and shape 2: normalised 0.5 gives 0.25 * 10 = 2.5, which a
  // non-double type rounds to 3.
  if (m_Type != kTypeDouble && m_Step > 0.0) value = std::floor(value / m_Step + 0.5) * m_Step;
  m_Value = std::clamp(value, m_Min, m_Max);
}

double PluginParameter::GetNormalized() const {
  const double span = m_Max - m_Min;
  // An empty or reversed range answers 0 rather than dividing by zero.
  if (span <= 0.0) return 0.0;
  const double n = (std::clamp(m_Value, m_Min, m_Max) - m_Min) / span;
  return m_Shape == 1.0 ? n : std::pow(n, 1.0 / m_Shape);
}

void PluginParameter::FormatValue(double value, char* out, std::size_t bytes) const {
  if (!out || bytes == 0) return;
  if (m_DisplayPrecision == 0)
    std::snprintf(out, bytes, "%d", static_cast<int>(value));
  else
    std::snprintf(out, bytes, "%.*f", m_DisplayPrecision, value);
}
