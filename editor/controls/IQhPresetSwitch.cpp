#include "editor/controls/IQhPresetSwitch.h"

#include "core/KromVelto.h"

IQhPresetSwitch::IQhPresetSwitch(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int direction)
    : IContactControl(plugin, x, y, -1, bitmap), m_Plugin(plugin), m_Direction(direction) {}
