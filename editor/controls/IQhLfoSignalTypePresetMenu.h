// An LFO's signal-mode menu: unit 0-2 for the LFO waveform of oscillators 1-3, the five sine
// forms.
#pragma once

#include "editor/controls/IQhSelectorMenu.h"

class IQhLfoSignalTypePresetMenu : public IQhSelectorMenu {
 public:
  IQhLfoSignalTypePresetMenu(KromVelto* plugin, int unit, const IntRect& rect, const TextStyle* style,
                             const ArgbColor& background);
};
