// Clears the held output peaks.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/IContactControl.h"
#include "platform/iplug/BitmapStrip.h"

class KromVelto;

class IQhResetButton : public IContactControl {
 public:
  IQhResetButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap);
  ~IQhResetButton() override = default;


 private:
  KromVelto* m_Plugin;
};
