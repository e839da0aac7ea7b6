#include "editor/controls/IQhCurve.h"

#include "core/KromVelto.h"

IQhCurve::IQhCurve(KromVelto* plugin, const IntRect& rect, const double* points, int count)
    : IControl(plugin, rect), m_Plugin(plugin), m_Points(points), m_Count(count), m_Scale(rect.Height() / 2 - 0.5), m_Centre(rect.Height() / 2 - 0.5) {}
