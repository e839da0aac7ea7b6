/*
 * A momentary button that selects the preset one step, or ten with the right button, before or
 * after the current one, then tells the host.
 */
#include "editor/controls/IQhPresetSwitch.h"

#include "core/KromVelto.h"

IQhPresetSwitch::IQhPresetSwitch(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int direction)
    : IContactControl(plugin, x, y, -1, bitmap), m_Plugin(plugin), m_Direction(direction) {}

void IQhPresetSwitch::MousePressed(int, int, MouseState* mouse) {
  SetValue(1.0);
  if (m_Plugin) {
    const int step = mouse && mouse->Right ? kLargeStep : 1;
    const int current = m_Plugin->CurrentPresetIndex();
    // The index is passed as computed: from preset 3, a right-button previous asks for -7, which
    // selects nothing.
    m_Plugin->SelectPreset(m_Direction == kNext ? current + step : current - step);
    // The host hears of it even when nothing was selected.
    m_Plugin->RequestHostDisplayUpdate();
    m_Plugin->ReportAllParamsToHost();
  }
  MarkChanged(true);
}
