/*
 * Lets the wheel over the scope's zoom caption step the time window: forward notches zoom in,
 * backward ones zoom out, one step per notch.
 */
#include "editor/controls/IZoomTextControl.h"

#include <cstdlib>

#include "core/KromVelto.h"

IZoomTextControl::IZoomTextControl(KromVelto* plugin, const IntRect& rect, const TextStyle& style, const char* text)
    : ITextControl(plugin, rect, style, text), m_Plugin(plugin) {}

void IZoomTextControl::WheelTurned(int, int, MouseState*, int notches) {
  if (m_Plugin) m_Plugin->ZoomScope(notches > 0, std::abs(notches));
}
