// A display-only polyline over an array of the plug-in: the waveform, envelope and pitch-envelope
// previews. Points are clamped to [-1, 1] and every segment is clipped to the control's
// rectangle, so a scale that puts a value just outside it draws on its edge row.
#pragma once

#include "platform/iplug/IControl.h"

class KromVelto;

class IQhCurve : public IControl {
 public:
  // points: count doubles of the plug-in, read at every paint (not owned); their writers
  // publish them with StoreShared.
  IQhCurve(KromVelto* plugin, const IntRect& rect, const double* points, int count);
  ~IQhCurve() override = default;

  bool Paint(IGraphics* graphics) override;
  bool WantsMouse() const override { return false; }

  // Pixels per unit value and the row of value 0, from the top; both (height div 2) - 0.5 at
  // first.
  void SetScale(double pixels) { m_Scale = pixels; }
  void SetCentre(double row) { m_Centre = row; }
  double Scale() const { return m_Scale; }
  double Centre() const { return m_Centre; }

  // One segment per point in grey g, clamped values, clipped to rect: shared with IQhCurve2.
  // shade(i) gives the grey of segment i.
  template <typename Shade>
  static void DrawCurve(IGraphics& graphics, const IntRect& rect, const double* points, int count, double scale,
                        double centre, Shade shade);

 private:
  const double* m_Points;
  int m_Count;
  double m_Scale;
  double m_Centre;
};

#include "base/SharedValue.h"
#include "platform/iplug/IGraphics.h"

template <typename Shade>
void IQhCurve::DrawCurve(IGraphics& graphics, const IntRect& rect, const double* points, int count, double scale,
                         double centre, Shade shade) {
  if (!points || count <= 0) return;
  const IntRect clip = rect.Intersect(*graphics.DrawClip());
  if (clip.IsEmpty()) return;
  // A line ending on the bottom row is still inside: the last row is Bottom - 1.
  const IntRect edge{rect.Left, rect.Top, rect.Right, rect.Bottom};
  const double width = rect.Width();
  const auto y = [&](double point) {
    const double v = point < -1.0 ? -1.0 : (point > 1.0 ? 1.0 : point);
    const double row = centre - v * scale;
    const float r = static_cast<float>(rect.Top + row);
    // Rows past the rectangle are drawn on its edge rows.
    int py = static_cast<int>(r);
    if (py < edge.Top) py = edge.Top;
    if (py > edge.Bottom - 1) py = edge.Bottom - 1;
    return py;
  };
  const auto x = [&](int i) {
    int px = static_cast<int>(static_cast<float>(rect.Left + i / static_cast<double>(count) * width));
    return px > edge.Right - 1 ? edge.Right - 1 : px;
  };
  // The points change while they are drawn: each is read once, so every segment starts where
  // the one before it ended.
  int fromX = 0;
  int fromY = 0;
  for (int i = 0; i < count; ++i) {
    const int toX = x(i);
    const int toY = y(LoadShared(points[i]));
    // The segment of point 0 starts at the point itself.
    if (i == 0) {
      fromX = toX;
      fromY = toY;
    }
    const int g = shade(i);
    LICE_DrawLineSegment(graphics.GetDrawBitmap(), fromX, fromY, toX, toY, MakePixel(255, g, g, g), 1.0f,
                         kLiceModeUseAlpha, false, &clip);
    fromX = toX;
    fromY = toY;
  }
}
