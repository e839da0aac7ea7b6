/*
 * Drags and wheel notches become value steps for a frame-strip knob, each passed through Nudge.
 */
#include "platform/iplug/IKnobMultiControl.h"

IKnobMultiControl::IKnobMultiControl(IPlugBase* plug, int x, int y, int paramIdx, const BitmapStrip& bitmap,
                                     double gearing)
    : IBitmapControl(plug, x, y, paramIdx, bitmap), m_Gearing(gearing > 0.0 ? gearing : kDefaultGearing) {}

void IKnobMultiControl::MouseDragged(int, int, int, int dy, MouseState* mouse) {
  // A strip whose frame height is zero or less counts as one pixel, so the division below never
  // divides by zero.
  const int frameHeight = m_Bitmap.FrameHeight() > 0 ? m_Bitmap.FrameHeight() : 1;
  // Upward drags have a negative dy, so they raise the value: with 40-pixel frames and gearing 4,
  // 16 pixels up adds 0.1.
  double delta = -static_cast<double>(dy) / (frameHeight * m_Gearing);
  if (mouse && (mouse->Ctrl || mouse->Shift)) delta *= kFineFactor;
  Nudge(delta);
}

void IKnobMultiControl::WheelTurned(int, int, MouseState* mouse, int notches) {
  double delta = kWheelStep * notches;
  if (mouse && (mouse->Ctrl || mouse->Shift)) delta *= kFineFactor;
  Nudge(delta);
}

void IKnobMultiControl::Nudge(double delta) {
  if (delta == 0.0) return;
  SetValue(GetValue() + delta);
  MarkChanged(true);
}
