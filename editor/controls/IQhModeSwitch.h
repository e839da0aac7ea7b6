// A stepper button that moves a selector parameter one position up or down (ten with the right
// button), stopping at the ends or wrapping round. Not bound to the parameter: it reads the
// current value from the parameter's slot of the plug-in's values and sets the next one through
// the framework, as a knob would.
#pragma once

#include "platform/iplug/IContactControl.h"

class KromVelto;

class IQhModeSwitch : public IContactControl {
 public:
  enum Direction : int { kPrevious = 0, kNext = 1 };
  static constexpr int kBigStep = 10;  // positions, right button

  // target: the parameter's slot in the plug-in's current values (read, never written here).
  IQhModeSwitch(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap, int paramIdx, int positions,
                const double* target, bool wrap, int direction);
  ~IQhModeSwitch() override = default;

  void MousePressed(int x, int y, MouseState* mouse) override;

  int SteppedParam() const { return m_SteppedParam; }
  int Positions() const { return m_Positions; }
  bool Wraps() const { return m_Wrap; }
  int GetDirection() const { return m_Direction; }
  // The normalised value a press gives from v.
  double NextValue(double v, bool rightButton) const;

 private:
  KromVelto* m_Plugin;
  int m_SteppedParam;
  int m_Positions;
  const double* m_Target;
  bool m_Wrap;
  int m_Direction;
};
