// Restores the current curve type's factory curve.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/IContactControl.h"
#include "platform/iplug/BitmapStrip.h"

class KromVelto;

class IQhRestoreCurveButton : public IContactControl {
 public:
  IQhRestoreCurveButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap);
  ~IQhRestoreCurveButton() override = default;


 private:
  KromVelto* m_Plugin;
};
