// A bitmap switch: each press steps it to its next frame, wrapping from the last to the first.
#pragma once

#include "platform/iplug/IBitmapControl.h"

class ISwitchControl : public IBitmapControl {
 public:
  ISwitchControl(IPlugBase* plug, int x, int y, int paramIdx, const BitmapStrip& bitmap,
                 const BlendMode& blend = BlendMode{});
  ~ISwitchControl() override = default;

  void MousePressed(int x, int y, MouseState* mouse) override;
  bool WantsMouse() const override { return true; }
};
