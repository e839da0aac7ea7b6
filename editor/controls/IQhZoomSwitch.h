// Widens (zoomOut nonzero) or narrows the scope's time window.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/IContactControl.h"
#include "platform/iplug/BitmapStrip.h"

class KromVelto;

class IQhZoomSwitch : public IContactControl {
 public:
  IQhZoomSwitch(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int zoomOut);
  ~IQhZoomSwitch() override = default;

  int ZoomOut() const { return m_ZoomOut; }

 private:
  KromVelto* m_Plugin;
  int m_ZoomOut;
};
