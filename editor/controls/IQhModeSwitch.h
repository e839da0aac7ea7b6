// Steps a selector parameter one position up or down.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/IContactControl.h"
#include "platform/iplug/BitmapStrip.h"

class KromVelto;

class IQhModeSwitch : public IContactControl {
 public:
  IQhModeSwitch(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int paramIdx, int positions, const double* target, bool wrap, int direction);
  ~IQhModeSwitch() override = default;

  int SteppedParam() const { return m_StepParam; }
  int Positions() const { return m_Positions; }
  bool Wraps() const { return m_Wrap; }
  int GetDirection() const { return m_Direction; }

 private:
  KromVelto* m_Plugin;
  int m_StepParam;
  int m_Positions;
  const double* m_Target;
  bool m_Wrap;
  int m_Direction;
};
