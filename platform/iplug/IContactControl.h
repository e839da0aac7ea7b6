// A momentary bitmap button: value 1 (its pressed frame) while held, 0 when let go.
#pragma once

#include "platform/iplug/ISwitchControl.h"

class IContactControl : public ISwitchControl {
 public:
  IContactControl(IPlugBase* plug, int x, int y, int paramIdx, const BitmapStrip& bitmap,
                  const BlendMode& blend = BlendMode{});
  ~IContactControl() override = default;

  void MousePressed(int x, int y, MouseState* mouse) override;
  void MouseReleased(int x, int y, MouseState* mouse) override;
};
