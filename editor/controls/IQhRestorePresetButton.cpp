/*
 * A press reselects the current preset's own index, so its stored values load again, then asks the
 * host to refresh its display.
 */
#include "editor/controls/IQhRestorePresetButton.h"

#include "core/KromVelto.h"

IQhRestorePresetButton::IQhRestorePresetButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap)
    : IContactControl(plugin, x, y, -1, bitmap), m_Plugin(plugin) {}

void IQhRestorePresetButton::MousePressed(int, int, MouseState*) {
  SetValue(1.0);
  MarkChanged(true);
  if (!m_Plugin) return;
  m_Plugin->SelectPreset(m_Plugin->CurrentPresetIndex());
  m_Plugin->RequestHostDisplayUpdate();
}
