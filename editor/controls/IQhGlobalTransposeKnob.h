// The global transpose knob: a double click moves it to the next half-octave step (one octave
// down, half an octave down, none, half up, one up, then round again to one octave down).
#pragma once

#include "platform/iplug/IKnobMultiControl.h"

class KromVelto;

class IQhGlobalTransposeKnob : public IKnobMultiControl {
 public:
  IQhGlobalTransposeKnob(KromVelto* plugin, int x, int y, int paramIdx, const BitmapStrip& bitmap,
                         double gearing = kDefaultGearing);
  ~IQhGlobalTransposeKnob() override = default;

  void MouseDoubleClicked(int x, int y, MouseState* mouse) override;
  // The step a double click moves v to.
  static double NextQuarter(double v);
};
