// A page button: shows its page and hides the other two. Its pressed frame stays until another
// page button is pressed.
#pragma once

#include "platform/iplug/ISwitchControl.h"

class KromVelto;

class IQhTabButton : public ISwitchControl {
 public:
  // page: 0 synth, 1 scope, 2 about.
  IQhTabButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int page);
  ~IQhTabButton() override = default;

  void MousePressed(int x, int y, MouseState* mouse) override;
  int Page() const { return m_Page; }

 private:
  KromVelto* m_Plugin;
  int m_Page;
};
