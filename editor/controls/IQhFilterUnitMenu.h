// A filter type: its short name, and a menu of all types.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/IControl.h"

class KromVelto;

class IQhFilterUnitMenu : public IControl {
 public:
  IQhFilterUnitMenu(KromVelto* plugin, int unit, const IntRect& rect, const TextStyle* style, const ArgbColor& background);
  ~IQhFilterUnitMenu() override = default;

  // The parameter the menu reads and writes.
  int ParamIndex() const { return m_Unit < 6 ? 21 * (m_Unit / 2) + 11 + m_Unit % 2 : 112 + m_Unit; }

  int Unit() const { return m_Unit; }
  const ArgbColor& Background() const { return m_Background; }

 private:
  KromVelto* m_Plugin;
  int m_Unit;
  ArgbColor m_Background;
};
