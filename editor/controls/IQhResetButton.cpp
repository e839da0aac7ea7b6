/*
 * A press shows the pressed frame and asks the plug-in to reset the held peaks; without a plug-in
 * only the frame changes.
 */
#include "editor/controls/IQhResetButton.h"

#include "core/KromVelto.h"

IQhResetButton::IQhResetButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap)
    : IContactControl(plugin, x, y, -1, bitmap, BlendMode{kBlendSourceOver, 1.0f}), m_Plugin(plugin) {}

void IQhResetButton::MousePressed(int, int, MouseState*) {
  SetValue(1.0);
  MarkChanged(true);
  if (m_Plugin) m_Plugin->RequestPeakReset();
}
