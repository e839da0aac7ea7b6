#include "editor/controls/IQhUrlButton.h"

#include "core/KromVelto.h"

IQhUrlButton::IQhUrlButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, const char* primary, const char* secondary)
    : IContactControl(plugin, x, y, -1, bitmap), m_Plugin(plugin), m_Primary(primary), m_Secondary(secondary) {}
