// A host-visible parameter as the framework keeps it: range, step, display precision, texts.
#pragma once

#include <cstddef>

class PluginParameter {
 public:
  enum Type : int { kTypeNone = 0, kTypeDouble = 4 };
  static constexpr int kTextBytes = 32;

  // Writes a double declaration in place: texts, range, step, default (also the value), shape,
  // and the display precision derived from the step.
  void DeclareDouble(const char* name, double defaultValue, double minValue, double maxValue,
                     double step, const char* label = "", const char* group = "",
                     double shape = 1.0);

  bool IsDeclared() const { return m_Type != kTypeNone; }
  Type GetType() const { return m_Type; }
  double Value() const { return m_Value; }
  double Min() const { return m_Min; }
  double Max() const { return m_Max; }
  double Step() const { return m_Step; }
  double Shape() const { return m_Shape; }
  double Default() const { return m_Default; }
  int DisplayPrecision() const { return m_DisplayPrecision; }
  const char* Name() const { return m_Name; }
  const char* UnitLabel() const { return m_Label; }
  const char* Group() const { return m_Group; }

  // Stores a value in the parameter's own range; NaN is ignored, anything else is clamped.
  void Set(double value);
  // Host form: value = normalised^shape * (max - min) + min, rounded to the step unless the
  // parameter is a double, capped at max. NaN is ignored.
  void SetNormalized(double normalised);
  // ((clamp(value) - min) / (max - min))^(1/shape).
  double GetNormalized() const;

  // The value printed with the display precision ("%.*f"), or "%d" of its integer part when the
  // precision is 0. Writes at most `bytes` bytes including the terminator.
  void FormatValue(double value, char* out, std::size_t bytes) const;
  void FormatValue(char* out, std::size_t bytes) const { FormatValue(m_Value, out, bytes); }

  static int PrecisionForStep(double step);

 private:
  Type m_Type = kTypeNone;
  double m_Value = 0.0;
  double m_Min = 0.0;
  double m_Max = 1.0;
  double m_Step = 1.0;
  double m_Shape = 1.0;
  double m_Default = 0.0;
  int m_DisplayPrecision = 0;
  char m_Name[kTextBytes] = {};
  char m_Label[kTextBytes] = {};
  char m_Group[kTextBytes] = {};
};
