// The note mode: its name, and a menu of all modes.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/IControl.h"

class KromVelto;

class IQhNoteModePresetMenu : public IControl {
 public:
  IQhNoteModePresetMenu(KromVelto* plugin, const IntRect& rect, const TextStyle* style, const ArgbColor& background);
  ~IQhNoteModePresetMenu() override = default;

  // The parameter the menu reads and writes.
  int ParamIndex() const { return 86; }

  const ArgbColor& Background() const { return m_Background; }

 private:
  KromVelto* m_Plugin;
  ArgbColor m_Background;
};
