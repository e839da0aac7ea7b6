// An LFO's signal-mode menu: unit 0-2 for the LFOs of oscillators 1-3 (parameters 16, 37,
// 58), the five sine forms.
#pragma once

#include "editor/controls/IQhSelectorMenu.h"

class IQhLfoSignalTypePresetMenu : public IQhSelectorMenu {
 public:
  IQhLfoSignalTypePresetMenu(KromVelto* plugin, int unit, const IntRect& rect, const TextStyle* style,
                             const ArgbColor& background);
};
