// A parameter's value in one of the instrument's formats.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/ICaptionControl.h"
#include "platform/iplug/HeapString.h"

class KromVelto;

class IQhCaptionControl : public ICaptionControl {
 public:
  IQhCaptionControl(KromVelto* plugin, const IntRect& rect, int paramIdx, const TextStyle& style, int format, double scale = 1.0, double offset = 0.0, const char* unit = "");
  ~IQhCaptionControl() override = default;

  int GetFormat() const { return m_Format; }
  double Scale() const { return m_Scale; }
  double Offset() const { return m_Offset; }
  const char* Unit() const { return m_Unit.Get(); }

 private:
  KromVelto* m_Plugin;
  int m_Format;
  double m_Scale;
  double m_Offset;
  HeapString m_Unit;
};
