#include "editor/controls/IQhMaxLevelText.h"

#include "core/KromVelto.h"

IQhMaxLevelText::IQhMaxLevelText(KromVelto* plugin, const IntRect& rect, const TextStyle& style, const char* text)
    : ITextControl(plugin, rect, style, text), m_Plugin(plugin) {}
