// The current preset's number and name, a menu of all presets and renaming.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/IControl.h"

class KromVelto;

class IQhPresetMenu : public IControl {
 public:
  IQhPresetMenu(KromVelto* plugin, const IntRect& rect, const TextStyle* style, const ArgbColor& background);
  ~IQhPresetMenu() override = default;

  const ArgbColor& Background() const { return m_Background; }

 private:
  KromVelto* m_Plugin;
  ArgbColor m_Background;
};
