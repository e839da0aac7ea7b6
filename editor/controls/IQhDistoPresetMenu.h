// The distortion's curve-type menu: shows the current type counted from 0 ("00: ..."), lists
// the 42 curve types (numbered from 01 in the popup) and writes the distortion type.
#pragma once

#include "editor/controls/IQhSelectorMenu.h"

class IQhDistoPresetMenu : public IQhSelectorMenu {
 public:
  IQhDistoPresetMenu(KromVelto* plugin, const IntRect& rect, const TextStyle* style,
                     const ArgbColor& background);
};
