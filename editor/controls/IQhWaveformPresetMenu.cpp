#include "editor/controls/IQhWaveformPresetMenu.h"

#include <cmath>

#include "core/KromVelto.h"
#include "voice/WaveformProvider.h"

namespace {
constexpr int kParams[] = {1, 22, 43};
constexpr int kWaveforms = 41;
}  // namespace

IQhWaveformPresetMenu::IQhWaveformPresetMenu(KromVelto* plugin, int unit, const IntRect& rect, const TextStyle* style,
                                             const ArgbColor& background)
    : IQhSelectorMenu(plugin, rect, style, background), m_Unit(unit) {}

int IQhWaveformPresetMenu::ParamIndex() const { return m_Unit >= 0 && m_Unit < 3 ? kParams[m_Unit] : -1; }
int IQhWaveformPresetMenu::ItemCount() const { return kWaveforms; }
double IQhWaveformPresetMenu::ValueForItem(int item) const { return item / 40.0; }
std::string IQhWaveformPresetMenu::ItemText(int item) const { return WaveformName(item); }

int IQhWaveformPresetMenu::CurrentChoice() const {
  return static_cast<int>(std::floor(SlotValue(ParamIndex()) * (kWaveforms - 1) + 0.5));
}

std::string IQhWaveformPresetMenu::Face() const { return WaveformName(CurrentChoice()); }
