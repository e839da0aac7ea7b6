#include "editor/controls/IQhCaptionControl.h"

#include "core/KromVelto.h"

IQhCaptionControl::IQhCaptionControl(KromVelto* plugin, const IntRect& rect, int paramIdx, const TextStyle& style, int format, double scale, double offset, const char* unit)
    : ICaptionControl(plugin, rect, paramIdx, style, false), m_Plugin(plugin), m_Format(format), m_Scale(scale), m_Offset(offset), m_Unit(unit) {}
