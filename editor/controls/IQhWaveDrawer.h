// The six-trace oscilloscope of the scope page, drawn from the plug-in's scope ring: the three
// LFOs, the two envelope sums and the output, each in an upper and a lower lane (the output's
// left channel above, its right below). Three draw modes: lines, lines over a fill from the lane
// centre, and bars mirrored about it. Every segment is clipped to the view. The wheel zooms the
// time window.
#pragma once

#include <atomic>

#include "platform/iplug/IControl.h"

class KromVelto;

class IQhWaveDrawer : public IControl {
 public:
  static constexpr int kTraces = 6;

  IQhWaveDrawer(KromVelto* plugin, const IntRect& rect);
  ~IQhWaveDrawer() override = default;

  void WheelTurned(int x, int y, MouseState* mouse, int notches) override;
  bool Paint(IGraphics* graphics) override;

  // 0 lines, 1 lines over a fill, 2 mirrored bars.
  int DrawMode() const { return m_DrawMode.load(std::memory_order_relaxed); }
  void SetDrawMode(int mode) { m_DrawMode.store(mode, std::memory_order_relaxed); }
  // trace 1-6; others are off.
  bool TraceOn(int trace) const;
  void SetTraceOn(int trace, bool on);
  double Scale() const { return m_Scale; }
  double UpperCentre() const { return m_UpperCentre; }
  double LowerCentre() const { return m_LowerCentre; }

 private:
  std::atomic<int> m_DrawMode{1};
  std::atomic<bool> m_Traces[kTraces] = {true, true, true, false, false, true};
  double m_Scale;
  double m_UpperCentre;
  double m_LowerCentre;
  KromVelto* m_Plugin;
};
