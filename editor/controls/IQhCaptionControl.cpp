#include "editor/controls/IQhCaptionControl.h"

#include <cmath>
#include <cstdio>

#include "core/KromVelto.h"
#include "platform/iplug/SharedText.h"

IQhCaptionControl::IQhCaptionControl(KromVelto* plugin, const IntRect& rect, int paramIdx, const TextStyle& style,
                                     int format, double scale, double offset, const char* unit)
    : ICaptionControl(plugin, rect, paramIdx, style, false), m_Format(format), m_Scale(scale), m_Offset(offset) {
  std::snprintf(m_Unit, sizeof m_Unit, "%s", unit ? unit : "");
}

void IQhCaptionControl::FormatValue(double x, char* out, std::size_t bytes) const {
  if (!out || bytes == 0) return;
  switch (m_Format) {
    case kDecibels:
      if (x > 0.0)
        std::snprintf(out, bytes, "%3.1fdB", 20.0 * std::log10(x));
      else
        std::snprintf(out, bytes, "-oodB");
      break;
    case kPercent: std::snprintf(out, bytes, "%3.1f%%", 100.0 * x); break;
    case kPitch: std::snprintf(out, bytes, "%4.3f", 24.0 * x - 12.0); break;
    case kPlusMinusOne: std::snprintf(out, bytes, "%4.3f", 2.0 * x - 1.0); break;
    case kCentred: std::snprintf(out, bytes, "%4.3f", x - 0.5); break;
    case kScaled3: std::snprintf(out, bytes, "%4.3f%s", x * m_Scale + m_Offset, m_Unit); break;
    case kScaled1: std::snprintf(out, bytes, "%4.1f%s", x * m_Scale + m_Offset, m_Unit); break;
    case kSyncMultiplier: {
      static const char* const kSteps[] = {"off", "1/16x", "1/8x", "1/4x", "1/2x", "1.0x",
                                           "2.0x", "4.0x", "8.0x", "16.0x"};
      const double k = std::floor(9.0 * x + 0.5);
      std::snprintf(out, bytes, "%s", k >= 0.0 && k <= 9.0 ? kSteps[static_cast<int>(k)] : "1.0x");
      break;
    }
    default: FormatCaption(out, bytes); break;
  }
}

bool IQhCaptionControl::Paint(IGraphics* graphics) {
  char text[SharedText::kCapacity];
  FormatValue(ParamValue(), text, sizeof text);
  StoreText(text);
  return DrawText(graphics, text);
}
