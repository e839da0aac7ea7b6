// The previous and next preset buttons; the right button steps by ten. There is no wrapping
// round: a step past the first or the last preset selects nothing.
#pragma once

#include "platform/iplug/BitmapStrip.h"
#include "platform/iplug/IContactControl.h"

class KromVelto;

class IQhPresetSwitch : public IContactControl {
 public:
  enum Direction : int { kPrevious = 0, kNext = 1 };
  static constexpr int kLargeStep = 10;

  IQhPresetSwitch(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int direction);
  ~IQhPresetSwitch() override = default;

  void MousePressed(int x, int y, MouseState* mouse) override;
  int Direction() const { return m_Direction; }

 private:
  KromVelto* m_Plugin;
  int m_Direction;
};
