// Loads (action 0) or saves (action 1) a program file.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/IFileSelectorControl.h"
#include "platform/iplug/BitmapStrip.h"

class KromVelto;

class IQhFileSelector : public IFileSelectorControl {
 public:
  IQhFileSelector(KromVelto* plugin, const IntRect& rect, const BitmapStrip& bitmap, int action);
  ~IQhFileSelector() override = default;


 private:
  KromVelto* m_Plugin;
};
