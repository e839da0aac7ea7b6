#include "editor/controls/IQhNoteModePresetMenu.h"

#include <cmath>

#include "core/KromVelto.h"
#include "voice/Note.h"

namespace {
constexpr int kParam = 86;
constexpr int kModes = 10;
}  // namespace

IQhNoteModePresetMenu::IQhNoteModePresetMenu(KromVelto* plugin, const IntRect& rect, const TextStyle* style,
                                             const ArgbColor& background)
    : IQhSelectorMenu(plugin, rect, style, background) {}

int IQhNoteModePresetMenu::ParamIndex() const { return kParam; }
int IQhNoteModePresetMenu::ItemCount() const { return kModes; }
double IQhNoteModePresetMenu::ValueForItem(int item) const { return item / 9.0; }
std::string IQhNoteModePresetMenu::ItemText(int item) const { return NoteModeName(item); }

int IQhNoteModePresetMenu::CurrentChoice() const {
  return static_cast<int>(std::floor(SlotValue(kParam) * (kModes - 1) + 0.5));
}

std::string IQhNoteModePresetMenu::Face() const { return NoteModeName(CurrentChoice()); }
