// A filter-type menu: units 0-5 the oscillators' left and right filter types (parameters 11,
// 12, 32, 33, 53, 54: five filters), unit 6 the filter unit's filter 1 (118: four RBJ types)
// and unit 7 its filter 2 (119: six Chebyshev and Butterworth types).
#pragma once

#include "editor/controls/IQhSelectorMenu.h"

class IQhFilterUnitMenu : public IQhSelectorMenu {
 public:
  IQhFilterUnitMenu(KromVelto* plugin, int unit, const IntRect& rect, const TextStyle* style,
                    const ArgbColor& background);
};
