#include "editor/controls/IQhSyncButton.h"

#include "core/KromVelto.h"

IQhSyncButton::IQhSyncButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int unit, double multiplier)
    : ISwitchControl(plugin, x, y, -1, bitmap), m_Plugin(plugin), m_Unit(unit), m_Multiplier(multiplier) {}
