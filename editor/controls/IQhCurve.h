// A display-only polyline of points that live in the plug-in object.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/IControl.h"

class KromVelto;

class IQhCurve : public IControl {
 public:
  IQhCurve(KromVelto* plugin, const IntRect& rect, const double* points, int count);
  ~IQhCurve() override = default;

  bool WantsMouse() const override { return false; }
  void SetScale(double scale) { m_Scale = scale; }
  void SetCentre(double centre) { m_Centre = centre; }
  double Scale() const { return m_Scale; }
  double Centre() const { return m_Centre; }

 private:
  KromVelto* m_Plugin;
  const double* m_Points;
  int m_Count;
  double m_Scale;
  double m_Centre;
};
