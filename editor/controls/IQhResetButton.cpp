#include "editor/controls/IQhResetButton.h"

#include "core/KromVelto.h"

IQhResetButton::IQhResetButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap)
    : IContactControl(plugin, x, y, -1, bitmap), m_Plugin(plugin) {}
