/*
 * Paints one frame of a bitmap strip, chosen by the strip from the control's normalised value. The
 * control's rectangle is fixed at construction to exactly one frame's size at (x, y), and painting
 * uses the greyed-aware blend from the base.
 */
#include "platform/iplug/IBitmapControl.h"

#include "platform/iplug/IGraphics.h"

namespace {
// Right and bottom are exclusive: a strip 40 wide with frames 30 high placed at (10, 20) covers
// {10, 20, 50, 50}.
IntRect FrameAt(int x, int y, const BitmapStrip& bitmap) {
  return IntRect{x, y, x + bitmap.Width, y + bitmap.FrameHeight()};
}
}  // namespace

IBitmapControl::IBitmapControl(IPlugBase* plug, int x, int y, int paramIdx, const BitmapStrip& bitmap,
                               const BlendMode& blend)
    : IControl(plug, FrameAt(x, y, bitmap), paramIdx, blend), m_Bitmap(bitmap) {}

IBitmapControl::IBitmapControl(IPlugBase* plug, int x, int y, const BitmapStrip& bitmap)
    : IControl(plug, FrameAt(x, y, bitmap)), m_Bitmap(bitmap) {}

bool IBitmapControl::Paint(IGraphics* graphics) {
  // Without a surface or a valid strip, nothing is drawn and the editor hears false.
  if (!graphics || !m_Bitmap.IsValid()) return false;
  const BlendMode blend = PaintBlend();
  graphics->PaintBitmap(m_Bitmap, m_Rect, m_Bitmap.FrameForValue(GetValue()), &blend);
  return true;
}
