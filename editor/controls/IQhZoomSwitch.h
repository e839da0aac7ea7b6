// Narrows (zoom in) or widens (zoom out) the scope's time window by 0.1 s, or 0.4 s with the
// right button. Momentary.
#pragma once

#include "platform/iplug/IContactControl.h"

class KromVelto;

class IQhZoomSwitch : public IContactControl {
 public:
  // zoomOut: nonzero for the button that widens the window.
  IQhZoomSwitch(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int zoomOut);
  ~IQhZoomSwitch() override = default;

  void MousePressed(int x, int y, MouseState* mouse) override;
  int ZoomOut() const { return m_ZoomOut; }

 private:
  KromVelto* m_Plugin;
  int m_ZoomOut;
};
