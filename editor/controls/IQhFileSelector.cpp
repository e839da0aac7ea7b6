#include "editor/controls/IQhFileSelector.h"

#include "core/KromVelto.h"

IQhFileSelector::IQhFileSelector(KromVelto* plugin, const IntRect& rect, const BitmapStrip& bitmap, int action)
    : IFileSelectorControl(plugin, rect, bitmap, action, "", "qh bgp fxp"), m_Plugin(plugin) {}
