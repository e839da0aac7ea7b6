// The six-trace oscilloscope drawn from the plug-in's scope ring.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/IControl.h"

class KromVelto;

class IQhWaveDrawer : public IControl {
 public:
  IQhWaveDrawer(KromVelto* plugin, const IntRect& rect);
  ~IQhWaveDrawer() override = default;

  int DrawMode() const { return m_DrawMode; }
  // trace: 1-6.
  bool TraceOn(int trace) const { return trace >= 1 && trace <= 6 && m_Traces[trace - 1]; }

 private:
  KromVelto* m_Plugin;
  int m_DrawMode;
  bool m_Traces[6] = {true, true, true, false, false, true};
};
