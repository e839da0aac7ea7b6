#include "editor/controls/IQhWaveDrawer.h"

#include "core/KromVelto.h"

IQhWaveDrawer::IQhWaveDrawer(KromVelto* plugin, const IntRect& rect)
    : IControl(plugin, rect), m_Plugin(plugin), m_DrawMode(1) {}
