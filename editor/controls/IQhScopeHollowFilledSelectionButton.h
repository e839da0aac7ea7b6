// Cycles the scope's draw mode.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/ISwitchControl.h"
#include "platform/iplug/BitmapStrip.h"

class KromVelto;

class IQhScopeHollowFilledSelectionButton : public ISwitchControl {
 public:
  IQhScopeHollowFilledSelectionButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap);
  ~IQhScopeHollowFilledSelectionButton() override = default;


 private:
  KromVelto* m_Plugin;
};
