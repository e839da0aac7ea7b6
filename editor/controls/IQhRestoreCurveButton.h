// Restores the current curve type's factory curve: at once while the plug-in is inactive, else
// by the next block. Momentary: its pressed frame shows while held.
#pragma once

#include "platform/iplug/IContactControl.h"

class KromVelto;

class IQhRestoreCurveButton : public IContactControl {
 public:
  IQhRestoreCurveButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap);
  ~IQhRestoreCurveButton() override = default;

  void MousePressed(int x, int y, MouseState* mouse) override;

 private:
  KromVelto* m_Plugin;
};
