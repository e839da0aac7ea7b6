// The distortion curve type: its number and name, and a menu of all types.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/IControl.h"

class KromVelto;

class IQhDistoPresetMenu : public IControl {
 public:
  IQhDistoPresetMenu(KromVelto* plugin, const IntRect& rect, const TextStyle* style, const ArgbColor& background);
  ~IQhDistoPresetMenu() override = default;

  // The parameter the menu reads and writes.
  int ParamIndex() const { return 102; }

  const ArgbColor& Background() const { return m_Background; }

 private:
  KromVelto* m_Plugin;
  ArgbColor m_Background;
};
