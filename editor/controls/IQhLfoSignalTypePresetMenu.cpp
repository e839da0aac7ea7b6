#include "editor/controls/IQhLfoSignalTypePresetMenu.h"

#include <cmath>

#include "core/KromVelto.h"
#include "voice/Modulator.h"

namespace {
constexpr int kParams[] = {16, 37, 58};
constexpr int kForms = 5;
constexpr const char* kItems[kForms] = {"Sine", "Sine (Positive Part)", "Sine (Negative Part)",
                                        "Sine (Absolute Value)", "Sine (Inverted)"};
}  // namespace

IQhLfoSignalTypePresetMenu::IQhLfoSignalTypePresetMenu(KromVelto* plugin, int unit, const IntRect& rect,
                                                       const TextStyle* style, const ArgbColor& background)
    : IQhSelectorMenu(plugin, rect, style, background), m_Unit(unit) {}

int IQhLfoSignalTypePresetMenu::ParamIndex() const { return m_Unit >= 0 && m_Unit < 3 ? kParams[m_Unit] : -1; }
int IQhLfoSignalTypePresetMenu::ItemCount() const { return kForms; }
double IQhLfoSignalTypePresetMenu::ValueForItem(int item) const { return item * 0.25; }
std::string IQhLfoSignalTypePresetMenu::ItemText(int item) const { return item >= 0 && item < kForms ? kItems[item] : ""; }

int IQhLfoSignalTypePresetMenu::CurrentChoice() const {
  return static_cast<int>(std::floor(SlotValue(ParamIndex()) * 4.0 + 0.5));
}

std::string IQhLfoSignalTypePresetMenu::Face() const { return LfoWaveformName(SlotValue(ParamIndex())); }
