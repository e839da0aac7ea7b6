#include "platform/iplug/ISwitchControl.h"

ISwitchControl::ISwitchControl(IPlugBase* plug, int x, int y, int paramIdx, const BitmapStrip& bitmap,
                               const BlendMode& blend)
    : IBitmapControl(plug, x, y, paramIdx, bitmap, blend) {}

void ISwitchControl::MousePressed(int, int, MouseState*) {
  const int frames = m_Bitmap.Frames;
  double v = GetValue() + (frames > 1 ? 1.0 / (frames - 1) : 1.0);
  // A little headroom, so the last frame of a many-frame strip is reached despite rounding.
  if (v > 1.001) v = 0.0;
  SetValue(v);
  MarkChanged(true);
}
