// Two curves drawn over each other; the mouse draws the front one.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/IControl.h"

class KromVelto;

class IQhCurve2 : public IControl {
 public:
  IQhCurve2(KromVelto* plugin, const IntRect& rect, double* curveA, double* curveB, int count);
  ~IQhCurve2() override = default;

  void SetLinkedView(IControl* view) { m_LinkedView = view; }
  IControl* LinkedView() const { return m_LinkedView; }

 private:
  KromVelto* m_Plugin;
  double* m_CurveA;
  double* m_CurveB;
  int m_Count;
  IControl* m_LinkedView;
};
