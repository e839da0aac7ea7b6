#include "editor/controls/IQhCurve2.h"

#include "core/KromVelto.h"

IQhCurve2::IQhCurve2(KromVelto* plugin, const IntRect& rect, double* curveA, double* curveB, int count)
    : IControl(plugin, rect), m_Plugin(plugin), m_CurveA(curveA), m_CurveB(curveB), m_Count(count), m_LinkedView(nullptr) {}
