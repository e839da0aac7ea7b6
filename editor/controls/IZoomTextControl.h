// The scope's zoom in percent.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/ITextControl.h"

class KromVelto;

class IZoomTextControl : public ITextControl {
 public:
  IZoomTextControl(KromVelto* plugin, const IntRect& rect, const TextStyle& style, const char* text);
  ~IZoomTextControl() override = default;


 private:
  KromVelto* m_Plugin;
};
