#include "editor/controls/IQhScopeWaveSelectionButton.h"

#include "core/KromVelto.h"

IQhScopeWaveSelectionButton::IQhScopeWaveSelectionButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int trace, bool on)
    : ISwitchControl(plugin, x, y, -1, bitmap), m_Plugin(plugin), m_Trace(trace), m_On(on) {}
