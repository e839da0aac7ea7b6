// Cycles the scope's draw mode: lines, lines over a fill, mirrored bars (frames 0, 1, 2).
#pragma once

#include "platform/iplug/ISwitchControl.h"

class KromVelto;

class IQhScopeHollowFilledSelectionButton : public ISwitchControl {
 public:
  IQhScopeHollowFilledSelectionButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap);
  ~IQhScopeHollowFilledSelectionButton() override = default;

  void MousePressed(int x, int y, MouseState* mouse) override;

 private:
  KromVelto* m_Plugin;
};
