#include "editor/controls/IQhFreezeButton.h"

#include "core/KromVelto.h"

IQhFreezeButton::IQhFreezeButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap)
    : ISwitchControl(plugin, x, y, -1, bitmap), m_Plugin(plugin) {}
