#include "editor/controls/IQhZoomSwitch.h"

#include "core/KromVelto.h"

IQhZoomSwitch::IQhZoomSwitch(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int zoomOut)
    : IContactControl(plugin, x, y, -1, bitmap), m_Plugin(plugin), m_ZoomOut(zoomOut) {}
