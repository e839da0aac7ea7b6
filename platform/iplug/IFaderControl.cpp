/*
 * Turns horizontal pointer positions into a normalised value over the handle's travel. A press
 * jumps the value to the pointer. Drags and wheel notches add deltas, scaled by the knob's fine
 * factor with Ctrl or Shift. Each change is pushed to the plug-in, and painting draws the handle's
 * first frame at HandleLeft.
 */
#include "platform/iplug/IFaderControl.h"

#include "platform/iplug/IGraphics.h"
#include "platform/iplug/IKnobMultiControl.h"

IFaderControl::IFaderControl(IPlugBase* plug, int x, int y, int length, int paramIdx, const BitmapStrip& handle)
    : IControl(plug, IntRect{x, y, x + length, y + handle.FrameHeight()}, paramIdx),
      m_Length(length),
      m_Handle(handle) {}

int IFaderControl::Travel() const {
  // Track length minus handle width, never below 1, so the divisions below never divide by zero.
  // Example: length 200 with a handle 20 wide gives 180.
  const int travel = m_Length - m_Handle.Width;
  return travel > 0 ? travel : 1;
}

int IFaderControl::HandleLeft() const {
  // Rounds to the nearest pixel: value 0.5 with travel 180 puts the handle at Left + 90.
  return m_Rect.Left + static_cast<int>(GetValue() * Travel() + 0.5);
}

void IFaderControl::SetFromUser(double normalised) {
  SetValue(normalised);
  MarkChanged(true);
}

void IFaderControl::MousePressed(int x, int, MouseState*) {
  // Centres the handle on the pointer. A press at Left + 100 with a handle 20 wide gives (100 −
  // 10) / 180 = 0.5. SetValue clamps presses beyond either end.
  SetFromUser(static_cast<double>(x - m_Rect.Left - m_Handle.Width / 2) / Travel());
}

void IFaderControl::MouseDragged(int, int, int dx, int, MouseState* mouse) {
  double delta = static_cast<double>(dx) / Travel();
  if (mouse && (mouse->Ctrl || mouse->Shift)) delta *= IKnobMultiControl::kFineFactor;
  // A zero delta sends no edit and causes no redraw.
  if (delta != 0.0) SetFromUser(GetValue() + delta);
}

void IFaderControl::WheelTurned(int, int, MouseState* mouse, int notches) {
  double delta = IKnobMultiControl::kWheelStep * notches;
  if (mouse && (mouse->Ctrl || mouse->Shift)) delta *= IKnobMultiControl::kFineFactor;
  if (delta != 0.0) SetFromUser(GetValue() + delta);
}

bool IFaderControl::Paint(IGraphics* graphics) {
  if (!graphics || !m_Handle.IsValid()) return false;
  const int left = HandleLeft();
  const BlendMode blend = PaintBlend();
  graphics->PaintBitmap(m_Handle, IntRect{left, m_Rect.Top, left + m_Handle.Width, m_Rect.Bottom}, 0, &blend);
  return true;
}
