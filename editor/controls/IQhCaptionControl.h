// A value caption next to a knob: its parameter's value in one of eight fixed formats
// (decibels, percent, pitch, centred numbers, scaled values with a unit, the tempo-sync
// multiplier), formatted on the user-interface thread at every paint. Other format numbers show
// the parameter's own display text.
#pragma once

#include <cstddef>
#include <string>

#include "platform/iplug/ICaptionControl.h"

class KromVelto;

class IQhCaptionControl : public ICaptionControl {
 public:
  enum Format : int {
    kDecibels = 0,
    kPercent = 1,
    kPitch = 2,          // 24 x - 12
    kPlusMinusOne = 3,   // 2 x - 1
    kCentred = 4,        // x - 0.5
    kScaled3 = 5,        // x scale + offset, three decimals, then the unit
    kScaled1 = 6,        // one decimal
    kSyncMultiplier = 7,
  };
  static constexpr std::size_t kUnitBytes = 32;

  IQhCaptionControl(KromVelto* plugin, const IntRect& rect, int paramIdx, const TextStyle& style, int format,
                    double scale = 1.0, double offset = 0.0, const char* unit = "");
  ~IQhCaptionControl() override = default;

  bool Paint(IGraphics* graphics) override;
  // The text for a value x in the parameter's own range.
  void FormatValue(double x, char* out, std::size_t bytes) const;
  int GetFormat() const { return m_Format; }
  double Scale() const { return m_Scale; }
  double Offset() const { return m_Offset; }
  const char* Unit() const { return m_Unit; }

 private:
  int m_Format;
  double m_Scale;
  double m_Offset;
  char m_Unit[kUnitBytes] = {};
};
