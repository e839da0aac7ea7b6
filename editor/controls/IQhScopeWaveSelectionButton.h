// Switches one scope trace on and off.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/ISwitchControl.h"
#include "platform/iplug/BitmapStrip.h"

class KromVelto;

class IQhScopeWaveSelectionButton : public ISwitchControl {
 public:
  IQhScopeWaveSelectionButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int trace, bool on);
  ~IQhScopeWaveSelectionButton() override = default;

  int Trace() const { return m_Trace; }
  bool IsOn() const { return m_On; }

 private:
  KromVelto* m_Plugin;
  int m_Trace;
  bool m_On;
};
