#include "editor/controls/IQhModeSwitch.h"

#include "core/KromVelto.h"

IQhModeSwitch::IQhModeSwitch(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int paramIdx, int positions, const double* target, bool wrap, int direction)
    : IContactControl(plugin, x, y, -1, bitmap), m_Plugin(plugin), m_StepParam(paramIdx), m_Positions(positions), m_Target(target), m_Wrap(wrap), m_Direction(direction) {}
