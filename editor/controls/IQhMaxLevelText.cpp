/*
 * At each paint, turns the larger of the plug-in's two held peaks into a dB reading and a colour,
 * then draws that text.
 */
#include "editor/controls/IQhMaxLevelText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/KromVelto.h"

IQhMaxLevelText::IQhMaxLevelText(KromVelto* plugin, const IntRect& rect, const TextStyle& style, const char* text)
    : ITextControl(plugin, rect, style, text), m_Plugin(plugin) {}

void IQhMaxLevelText::Format(double peak, char* out, std::size_t bytes, ArgbColor* colour) {
  // The negated test also sends zero, negative and NaN peaks to the -oo text, so log10 never sees
  // them. A peak of 0.5 reads about -6.021 dB.
  if (!(peak > 0.0))
    std::snprintf(out, bytes, "MAXIMUM AUDIO LEVEL: -oo dB");
  else
    std::snprintf(out, bytes, "MAXIMUM AUDIO LEVEL: %7.3f dB", static_cast<float>(20.0 * std::log10(peak)));
  // A peak of exactly 1.0 (0 dB) stays normal; only a peak above it turns the text red.
  if (colour) *colour = peak > 1.0 ? kClippingColour : kNormalColour;
}

bool IQhMaxLevelText::Paint(IGraphics* graphics) {
  char text[SharedText::kCapacity];
  if (m_Plugin) {
    Format(std::max(m_Plugin->HeldPeakLeft(), m_Plugin->HeldPeakRight()), text, sizeof text, &m_TextStyle.Color);
    // Drawn now, so no second redraw is asked for.
    StoreText(text);
  }
  // Without a plug-in, the text stored earlier is drawn unchanged.
  GetText(text, sizeof text);
  return DrawText(graphics, text);
}
