// An oscillator's waveform: its name, and a menu of all waveforms.
// Stand-in with the constructor the sections build it with, until the real control lands.
#pragma once

#include "platform/iplug/IControl.h"

class KromVelto;

class IQhWaveformPresetMenu : public IControl {
 public:
  IQhWaveformPresetMenu(KromVelto* plugin, int unit, const IntRect& rect, const TextStyle* style, const ArgbColor& background);
  ~IQhWaveformPresetMenu() override = default;

  // The parameter the menu reads and writes.
  int ParamIndex() const { return 1 + 21 * m_Unit; }

  int Unit() const { return m_Unit; }
  const ArgbColor& Background() const { return m_Background; }

 private:
  KromVelto* m_Plugin;
  int m_Unit;
  ArgbColor m_Background;
};
