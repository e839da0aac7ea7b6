/*
 * Paints the plug-in's point array as one polyline through DrawCurve, with every segment in grey
 * 255.
 */
#include "editor/controls/IQhCurve.h"

#include "core/KromVelto.h"

// Scale and centre both start at half the height minus 0.5.
IQhCurve::IQhCurve(KromVelto* plugin, const IntRect& rect, const double* points, int count)
    : IControl(plugin, rect),
      m_Points(points),
      m_Count(count),
      m_Scale(rect.Height() / 2 - 0.5),
      m_Centre(rect.Height() / 2 - 0.5) {}

bool IQhCurve::Paint(IGraphics* graphics) {
  if (!graphics) return false;
  DrawCurve(*graphics, m_Rect, m_Points, m_Count, m_Scale, m_Centre, [](int) { return 255; });
  return true;
}
