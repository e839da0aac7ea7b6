// A filter-type menu: units 0-5 the left and right filter types of oscillators 1-3 in turn (five
// filters), unit 6 the filter unit's filter 1 type (four RBJ types) and unit 7 its filter 2 type
// (six Chebyshev and Butterworth types).
#pragma once

#include "editor/controls/IQhSelectorMenu.h"

class IQhFilterUnitMenu : public IQhSelectorMenu {
 public:
  IQhFilterUnitMenu(KromVelto* plugin, int unit, const IntRect& rect, const TextStyle* style,
                    const ArgbColor& background);
};
