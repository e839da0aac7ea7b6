// Steps to the previous (0) or next (1) preset.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/IContactControl.h"
#include "platform/iplug/BitmapStrip.h"

class KromVelto;

class IQhPresetSwitch : public IContactControl {
 public:
  IQhPresetSwitch(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int direction);
  ~IQhPresetSwitch() override = default;

  int Direction() const { return m_Direction; }

 private:
  KromVelto* m_Plugin;
  int m_Direction;
};
