// The scope page's zoom text ("100 %"); the wheel over it zooms the scope's time window.
#pragma once

#include "platform/iplug/ITextControl.h"

class KromVelto;

class IZoomTextControl : public ITextControl {
 public:
  IZoomTextControl(KromVelto* plugin, const IntRect& rect, const TextStyle& style, const char* text = "100 %");
  ~IZoomTextControl() override = default;

  void WheelTurned(int x, int y, MouseState* mouse, int notches) override;
  bool WantsMouse() const override { return true; }

 private:
  KromVelto* m_Plugin;
};
