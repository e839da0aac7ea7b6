#include "editor/controls/IQhArrowActionButton.h"

#include "core/KromVelto.h"

IQhArrowActionButton::IQhArrowActionButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int direction)
    : IContactControl(plugin, x, y, -1, bitmap), m_Plugin(plugin), m_Direction(direction) {}
