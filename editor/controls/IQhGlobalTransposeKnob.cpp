#include "editor/controls/IQhGlobalTransposeKnob.h"

#include "core/KromVelto.h"

IQhGlobalTransposeKnob::IQhGlobalTransposeKnob(KromVelto* plugin, int x, int y, int paramIdx, const BitmapStrip& bitmap, double gearing)
    : IKnobMultiControl(plugin, x, y, paramIdx, bitmap, gearing), m_Plugin(plugin) {}
