/*
 * A momentary button that steps the scope's time window through ZoomScope on each press.
 */
#include "editor/controls/IQhZoomSwitch.h"

#include "core/KromVelto.h"

IQhZoomSwitch::IQhZoomSwitch(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int zoomOut)
    : IContactControl(plugin, x, y, -1, bitmap, BlendMode{kBlendSourceOver, 1.0f}),
      m_Plugin(plugin),
      m_ZoomOut(zoomOut) {}

void IQhZoomSwitch::MousePressed(int, int, MouseState* mouse) {
  SetValue(1.0);
  // A zero m_ZoomOut zooms in and any nonzero value widens. A null mouse state counts as a left
  // press.
  if (m_Plugin) m_Plugin->ZoomScope(m_ZoomOut == 0, mouse && mouse->Right ? 4.0 : 1.0);
  MarkChanged(true);
}
