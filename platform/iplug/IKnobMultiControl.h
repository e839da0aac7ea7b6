// A knob drawn from a strip of frames. Dragging up turns it up: the value changes by
// -dy / (frame height x gearing), ten times finer with Ctrl or Shift; a wheel notch moves 0.01.
#pragma once

#include "platform/iplug/IBitmapControl.h"

class IKnobMultiControl : public IBitmapControl {
 public:
  static constexpr double kDefaultGearing = 4.0;
  static constexpr double kFineFactor = 0.1;
  static constexpr double kWheelStep = 0.01;  // normalised, one notch

  IKnobMultiControl(IPlugBase* plug, int x, int y, int paramIdx, const BitmapStrip& bitmap,
                    double gearing = kDefaultGearing);
  ~IKnobMultiControl() override = default;

  void MouseDragged(int x, int y, int dx, int dy, MouseState* mouse) override;
  void WheelTurned(int x, int y, MouseState* mouse, int notches) override;
  bool WantsMouse() const override { return true; }
  double Gearing() const { return m_Gearing; }

 protected:
  void Nudge(double delta);

  double m_Gearing;
};
