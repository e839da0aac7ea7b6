// Switches one scope trace (1-6) on and off.
#pragma once

#include "platform/iplug/ISwitchControl.h"

class KromVelto;

// A two-frame switch for one scope trace. Its state starts from the constructor's on and changes
// only through presses.
class IQhScopeWaveSelectionButton : public ISwitchControl {
 public:
  IQhScopeWaveSelectionButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int trace, bool on);
  ~IQhScopeWaveSelectionButton() override = default;

  void MousePressed(int x, int y, MouseState* mouse) override;
  int Trace() const { return m_Trace; }
  bool IsOn() const { return m_On; }

 private:
  KromVelto* m_Plugin;
  bool m_On;
  // Passed to the scope view's SetTraceOn as it stands.
  int m_Trace;
};
