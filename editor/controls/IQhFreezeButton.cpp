/*
 * Each press flips the button's own frozen flag, passes it to the plug-in's scope freeze and shows
 * it as frame 1 (frozen) or frame 0.
 */
#include "editor/controls/IQhFreezeButton.h"

#include "core/KromVelto.h"

IQhFreezeButton::IQhFreezeButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap)
    : ISwitchControl(plugin, x, y, -1, bitmap, BlendMode{kBlendSourceOver, 1.0f}), m_Plugin(plugin) {}

void IQhFreezeButton::MousePressed(int, int, MouseState*) {
  m_Frozen = !m_Frozen;
  if (m_Plugin) m_Plugin->SetScopeFrozen(m_Frozen);
  SetValue(m_Frozen ? 1.0 : 0.0);
  MarkChanged(true);
}
