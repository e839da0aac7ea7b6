// Tunes a modulation unit to the last note.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/ISwitchControl.h"
#include "platform/iplug/BitmapStrip.h"

class KromVelto;

class IQhSyncButton : public ISwitchControl {
 public:
  IQhSyncButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int unit, double multiplier);
  ~IQhSyncButton() override = default;

  int Unit() const { return m_Unit; }
  double Multiplier() const { return m_Multiplier; }

 private:
  KromVelto* m_Plugin;
  int m_Unit;
  double m_Multiplier;
};
