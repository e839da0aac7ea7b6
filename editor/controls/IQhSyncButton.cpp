/*
 * Each press asks the plug-in to sync a unit's modulation rate with the current multiplier, then
 * doubles it. Release shows frame 0 again.
 */
#include "editor/controls/IQhSyncButton.h"

#include "core/KromVelto.h"

IQhSyncButton::IQhSyncButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int unit, double multiplier)
    : ISwitchControl(plugin, x, y, -1, bitmap, BlendMode{kBlendSourceOver, 1.0f}),
      m_Plugin(plugin),
      m_Multiplier(multiplier),
      m_Unit(unit) {
  // Starts on the released frame.
  SetValue(0.0);
}

void IQhSyncButton::MousePressed(int, int, MouseState*) {
  SetValue(1.0);
  if (m_Plugin) m_Plugin->SyncModulationRate(m_Unit, m_Multiplier);
  m_Multiplier *= 2.0;
  // After 32 is used, doubling gives 64, which resets the multiplier to 1.
  if (m_Multiplier > kMaxMultiplier) m_Multiplier = 1.0;
  MarkChanged(true);
}

void IQhSyncButton::MouseReleased(int, int, MouseState*) {
  SetValue(0.0);
  MarkChanged(true);
}
