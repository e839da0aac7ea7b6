// Clears the held output peaks (at once while the plug-in is inactive, else by the next block).
#pragma once

#include "platform/iplug/IContactControl.h"

class KromVelto;

class IQhResetButton : public IContactControl {
 public:
  IQhResetButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap);
  ~IQhResetButton() override = default;

  void MousePressed(int x, int y, MouseState* mouse) override;

 private:
  KromVelto* m_Plugin;
};
