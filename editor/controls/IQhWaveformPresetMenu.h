// An oscillator's waveform menu: unit 0-2 for the waveform of oscillators 1-3, the 41
// waveforms.
#pragma once

#include "editor/controls/IQhSelectorMenu.h"

class IQhWaveformPresetMenu : public IQhSelectorMenu {
 public:
  IQhWaveformPresetMenu(KromVelto* plugin, int unit, const IntRect& rect, const TextStyle* style,
                        const ArgbColor& background);
};
