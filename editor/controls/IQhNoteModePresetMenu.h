// The note-mode menu: the ten note and kick modes of the note transpose mode.
#pragma once

#include "editor/controls/IQhSelectorMenu.h"

class IQhNoteModePresetMenu : public IQhSelectorMenu {
 public:
  IQhNoteModePresetMenu(KromVelto* plugin, const IntRect& rect, const TextStyle* style,
                        const ArgbColor& background);
};
