/*
 * A momentary button: a press sets value 1 and a release sets 0. Each is pushed to the plug-in as
 * an editor edit, so the host sees the button go down and come back up.
 */
#include "platform/iplug/IContactControl.h"

IContactControl::IContactControl(IPlugBase* plug, int x, int y, int paramIdx, const BitmapStrip& bitmap,
                                 const BlendMode& blend)
    : ISwitchControl(plug, x, y, paramIdx, bitmap, blend) {}

void IContactControl::MousePressed(int, int, MouseState*) {
  SetValue(1.0);
  MarkChanged(true);
}

void IContactControl::MouseReleased(int, int, MouseState*) {
  SetValue(0.0);
  MarkChanged(true);
}
