#include "editor/controls/IQhScopeHollowFilledSelectionButton.h"

#include "core/KromVelto.h"

IQhScopeHollowFilledSelectionButton::IQhScopeHollowFilledSelectionButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap)
    : ISwitchControl(plugin, x, y, -1, bitmap), m_Plugin(plugin) {}
