/*
 * Paints the scope page's oscilloscope from the plug-in's scope ring, one ring point per pixel
 * column, for each switched-on trace in turn. Each trace gives an upper and a lower lane value per
 * point, clamped to -1..1 and scaled by a quarter of the view height about the two lane centres.
 * The draw mode and trace switches are relaxed atomics, so another thread may change them between
 * paints. Wheel turns go to the plug-in's ZoomScope.
 */
#include "editor/controls/IQhWaveDrawer.h"

#include <algorithm>
#include <cstdlib>

#include "core/KromVelto.h"
#include "platform/iplug/IGraphics.h"

namespace {

struct TraceColours {
  uint32_t line;
  uint32_t fill;
};

// Indexed by trace minus one: each trace's line colour and the fill drawn under it in mode 1.
constexpr TraceColours kColours[IQhWaveDrawer::kTraces] = {
    {MakePixel(255, 0, 100, 255), MakePixel(255, 0, 50, 127)},
    {MakePixel(255, 0, 220, 255), MakePixel(255, 0, 100, 127)},
    {MakePixel(255, 0, 255, 100), MakePixel(255, 0, 127, 50)},
    {MakePixel(255, 127, 127, 127), MakePixel(255, 32, 32, 32)},
    {MakePixel(255, 127, 127, 255), MakePixel(255, 40, 0, 224)},
    {MakePixel(255, 255, 250, 250), MakePixel(255, 127, 127, 127)},
};
constexpr uint32_t kGap = MakePixel(127, 63, 63, 63);
constexpr uint32_t kLane = MakePixel(127, 255, 255, 255);

double Clamped(double v) { return v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v); }

// The upper and lower lane values of a trace at one point.
void Values(const ScopePoint& p, int trace, double& upper, double& lower) {
  // Traces 1-5 put the same value in both lanes. Trace 6, and any other number, puts the output's
  // left channel above and its right channel below.
  switch (trace) {
    case 1: upper = lower = p.lfo1; break;
    case 2: upper = lower = p.lfo2; break;
    case 3: upper = lower = p.lfo3; break;
    case 4: upper = lower = p.volumeEnvelope; break;
    case 5: upper = lower = p.filterEnvelope; break;
    default:
      upper = p.left;
      lower = p.right;
      break;
  }
  upper = Clamped(upper);
  lower = Clamped(lower);
}

}  // namespace

// With a height of 200, the scale is 50, the upper centre is 50 and the lower centre is 150. A
// value of 1 reaches row 0 in the upper lane and -1 reaches row 100.
IQhWaveDrawer::IQhWaveDrawer(KromVelto* plugin, const IntRect& rect)
    : IControl(plugin, rect),
      m_Scale(rect.Height() / 4),
      m_UpperCentre(rect.Height() / 4),
      m_LowerCentre(3 * (rect.Height() / 4)),
      m_Plugin(plugin) {}

bool IQhWaveDrawer::TraceOn(int trace) const {
  return trace >= 1 && trace <= kTraces && m_Traces[trace - 1].load(std::memory_order_relaxed);
}

void IQhWaveDrawer::SetTraceOn(int trace, bool on) {
  if (trace < 1 || trace > kTraces) return;
  m_Traces[trace - 1].store(on, std::memory_order_relaxed);
  MarkChanged(false);
}

void IQhWaveDrawer::WheelTurned(int, int, MouseState*, int notches) {
  // Forward notches zoom in and backward ones zoom out, one step per notch.
  if (m_Plugin) m_Plugin->ZoomScope(notches > 0, std::abs(notches));
}

bool IQhWaveDrawer::Paint(IGraphics* graphics) {
  if (!graphics || !m_Plugin) return false;
  const IntRect clip = m_Rect.Intersect(*graphics->DrawClip());
  if (clip.IsEmpty()) return true;
  LiceBitmap* surface = graphics->GetDrawBitmap();
  const int L = m_Rect.Left;
  const int T = m_Rect.Top;
  // Turns a view-relative y into a surface row, truncating toward zero and clamping into the view
  // so values beyond the lanes stay inside.
  const auto row = [&](double y) {
    return std::clamp(static_cast<int>(static_cast<float>(T + y)), m_Rect.Top, m_Rect.Bottom - 1);
  };
  const auto segment = [&](int x, double y1, double y2, uint32_t colour, float alpha) {
    LICE_DrawLineSegment(surface, x, row(y1), x, row(y2), colour, alpha, kLiceModeUseAlpha, false, &clip);
  };
  const int upperRow = row(m_UpperCentre);
  const int lowerRow = row(m_LowerCentre);
  LICE_DrawLineSegment(surface, L, upperRow, m_Rect.Right - 1, upperRow, kLane, 0.5f, kLiceModeUseAlpha, false, &clip);
  LICE_DrawLineSegment(surface, L, lowerRow, m_Rect.Right - 1, lowerRow, kLane, 0.5f, kLiceModeUseAlpha, false, &clip);

  const ScopeRing& ring = m_Plugin->Scope();
  // n is capped at the ring's size and w is kept within 0..n-1, so the modulo read below stays
  // inside the ring. With fewer than two points nothing is traced.
  const int n = std::min<int>(ring.PointCount(), ScopeRing::kPoints);
  const int w = std::clamp(ring.WritePosition(), 0, n > 0 ? n - 1 : 0);
  const int mode = DrawMode();
  const double s = m_Scale;
  double lastUpper = 0.0;
  double lastLower = 0.0;
  for (int trace = 1; trace <= kTraces; ++trace) {
    if (!TraceOn(trace)) continue;
    const TraceColours& colours = kColours[trace - 1];
    // The first point only carries on from where the previous trace ended.
    double prevUpper = lastUpper;
    double prevLower = lastLower;
    for (int i = 1; i < n; ++i) {
      // Reading wraps from one past the write position, so point w+1 lands in column 1. Reaching
      // the view's right edge ends the trace.
      const ScopePoint p = ring.Point((w + i) % n);
      const int x = L + i;
      if (x >= m_Rect.Right) break;
      double vU = 0.0;
      double vL = 0.0;
      Values(p, trace, vU, vL);
      const double yU = m_UpperCentre - vU * s;
      const double yL = m_LowerCentre - vL * s;
      // Mode 1 keeps the trace colours at gap points, while modes 0 and 2 draw gaps in kGap.
      const uint32_t line = p.gap && mode != 1 ? kGap : colours.line;
      switch (mode) {
        case 0:
          segment(x, prevUpper, yU, line, 1.0f);
          segment(x, prevLower, yL, line, 1.0f);
          break;
        case 1:
          // Fills from the lane centre to the value, then draws the line from the previous point
          // on top.
          segment(x, m_UpperCentre, yU, colours.fill, 1.0f);
          segment(x, prevUpper, yU, colours.line, 1.0f);
          segment(x, m_LowerCentre, yL, colours.fill, 1.0f);
          segment(x, prevLower, yL, colours.line, 1.0f);
          break;
        default:
          // Any mode other than 0 or 1 draws a bar mirrored about the lane centre, from +v to -v
          // times the scale.
          segment(x, m_UpperCentre + vU * s, m_UpperCentre - vU * s, line, 1.0f);
          segment(x, m_LowerCentre + vL * s, m_LowerCentre - vL * s, line, 1.0f);
          break;
      }
      prevUpper = yU;
      prevLower = yL;
    }
    lastUpper = prevUpper;
    lastLower = prevLower;
  }
  return true;
}
