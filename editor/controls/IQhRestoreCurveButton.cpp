/*
 * Builds a momentary button bound to no parameter (index -1), keeping the plug-in for its press
 * handler.
 */
#include "editor/controls/IQhRestoreCurveButton.h"

#include "core/KromVelto.h"

IQhRestoreCurveButton::IQhRestoreCurveButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap)
    : IContactControl(plugin, x, y, -1, bitmap), m_Plugin(plugin) {}
