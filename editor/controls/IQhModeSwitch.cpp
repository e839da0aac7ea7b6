/*
 * A momentary button. Each press reads the parameter's normalised value from the shared slot,
 * steps it by position, and hands the result to the plug-in as an editor edit.
 */
#include "editor/controls/IQhModeSwitch.h"

#include <algorithm>
#include <cmath>

#include "base/SharedValue.h"
#include "core/KromVelto.h"

IQhModeSwitch::IQhModeSwitch(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int paramIdx,
                             int positions, const double* target, bool wrap, int direction)
    : IContactControl(plugin, x, y, -1, bitmap, BlendMode{kBlendSourceOver, 1.0f}),
      m_Plugin(plugin),
      m_SteppedParam(paramIdx),
      m_Positions(positions),
      m_Target(target),
      m_Wrap(wrap),
      m_Direction(direction) {}

double IQhModeSwitch::NextValue(double v, bool rightButton) const {
  const int last = m_Positions - 1;
  if (last <= 0) return v;
  // Rounds v to the nearest position: with 5 positions, last is 4, so v 0.6 gives floor(2.9) = 2.
  const int p = static_cast<int>(std::floor(last * v + 0.5));
  if (m_Direction == kNext) {
    // The big step clamps at the ends and never wraps: p 7 with last 9, plus 10, gives 17/9,
    // clamped to 1.0.
    if (rightButton) return std::clamp((p + kBigStep) / static_cast<double>(last), 0.0, 1.0);
    // At the end without wrapping, v comes back as it was, not snapped to a position.
    if (p >= last) return m_Wrap ? 0.0 : v;
    return (p + 1) / static_cast<double>(last);
  }
  if (rightButton) return std::clamp((p - kBigStep) / static_cast<double>(last), 0.0, 1.0);
  if (p <= 0) return m_Wrap ? 1.0 : v;
  return (p - 1) / static_cast<double>(last);
}

void IQhModeSwitch::MousePressed(int, int, MouseState* mouse) {
  SetValue(1.0);
  MarkChanged(true);
  // The pressed frame is shown even when there is no plug-in or slot to step.
  if (!m_Plugin || !m_Target) return;
  m_Plugin->SetParamFromEditor(m_SteppedParam, NextValue(LoadShared(*m_Target), mouse && mouse->Right));
}
