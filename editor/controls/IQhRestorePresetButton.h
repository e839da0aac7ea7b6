// Reloads the current preset.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/IContactControl.h"
#include "platform/iplug/BitmapStrip.h"

class KromVelto;

class IQhRestorePresetButton : public IContactControl {
 public:
  IQhRestorePresetButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap);
  ~IQhRestorePresetButton() override = default;


 private:
  KromVelto* m_Plugin;
};
