#include "editor/controls/IZoomTextControl.h"

#include "core/KromVelto.h"

IZoomTextControl::IZoomTextControl(KromVelto* plugin, const IntRect& rect, const TextStyle& style, const char* text)
    : ITextControl(plugin, rect, style, text), m_Plugin(plugin) {}
