#include "editor/controls/IQhRestorePresetButton.h"

#include "core/KromVelto.h"

IQhRestorePresetButton::IQhRestorePresetButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap)
    : IContactControl(plugin, x, y, -1, bitmap), m_Plugin(plugin) {}
