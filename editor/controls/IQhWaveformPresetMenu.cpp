#include "editor/controls/IQhWaveformPresetMenu.h"

#include "voice/WaveformProvider.h"

namespace {

constexpr int kParams[] = {1, 22, 43};

std::string Waveform(int number) { return WaveformName(number); }
std::string Face(int choice, double) { return WaveformName(choice); }

}  // namespace

IQhWaveformPresetMenu::IQhWaveformPresetMenu(KromVelto* plugin, int unit, const IntRect& rect, const TextStyle* style,
                                             const ArgbColor& background)
    : IQhSelectorMenu(plugin, unit,
                      Choices{ParamOfUnit(kParams, unit), Quarnholt::WaveformProvider::kWaveformCount, Waveform,
                              nullptr, Face},
                      rect, style, background) {}
