// Freezes and unfreezes the scope.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/ISwitchControl.h"
#include "platform/iplug/BitmapStrip.h"

class KromVelto;

class IQhFreezeButton : public ISwitchControl {
 public:
  IQhFreezeButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap);
  ~IQhFreezeButton() override = default;


 private:
  KromVelto* m_Plugin;
};
