// A control that shows one frame of a bitmap strip: the frame nearest to its value.
#pragma once

#include "platform/iplug/BitmapStrip.h"
#include "platform/iplug/IControl.h"

class IBitmapControl : public IControl {
 public:
  // Covers one frame at (x, y).
  IBitmapControl(IPlugBase* plug, int x, int y, int paramIdx, const BitmapStrip& bitmap,
                 const BlendMode& blend = BlendMode{});
  // The short form: no parameter, no blend.
  IBitmapControl(IPlugBase* plug, int x, int y, const BitmapStrip& bitmap);
  ~IBitmapControl() override = default;

  bool Paint(IGraphics* graphics) override;
  bool WantsMouse() const override { return m_ParamIdx >= 0; }
  const BitmapStrip& GetBitmap() const { return m_Bitmap; }

 protected:
  BitmapStrip m_Bitmap;
};
