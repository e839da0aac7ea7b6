// The global transpose knob; a double click moves it to the next quarter.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/IKnobMultiControl.h"
#include "platform/iplug/BitmapStrip.h"

class KromVelto;

class IQhGlobalTransposeKnob : public IKnobMultiControl {
 public:
  IQhGlobalTransposeKnob(KromVelto* plugin, int x, int y, int paramIdx, const BitmapStrip& bitmap, double gearing = 4.0);
  ~IQhGlobalTransposeKnob() override = default;


 private:
  KromVelto* m_Plugin;
};
