#include "editor/controls/IQhPlayButton.h"

#include "core/KromVelto.h"

IQhPlayButton::IQhPlayButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap)
    : IContactControl(plugin, x, y, -1, bitmap), m_Plugin(plugin) {}
