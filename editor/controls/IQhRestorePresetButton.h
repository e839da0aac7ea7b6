// Reloads the current preset as it was last selected or stored, dropping the edits since.
#pragma once

#include "platform/iplug/BitmapStrip.h"
#include "platform/iplug/IContactControl.h"

class KromVelto;

class IQhRestorePresetButton : public IContactControl {
 public:
  IQhRestorePresetButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap);
  ~IQhRestorePresetButton() override = default;

  void MousePressed(int x, int y, MouseState* mouse) override;

 private:
  KromVelto* m_Plugin;
};
