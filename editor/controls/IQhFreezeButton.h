// Freezes the scope picture and lets it run again; unfreezing leaves a short gap in the trace.
#pragma once

#include "platform/iplug/ISwitchControl.h"

class KromVelto;

class IQhFreezeButton : public ISwitchControl {
 public:
  IQhFreezeButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap);
  ~IQhFreezeButton() override = default;

  void MousePressed(int x, int y, MouseState* mouse) override;
  bool IsFrozen() const { return m_Frozen; }

 private:
  KromVelto* m_Plugin;
  bool m_Frozen = false;
};
