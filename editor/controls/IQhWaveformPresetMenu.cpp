#include "editor/controls/IQhWaveformPresetMenu.h"

#include "base/ParameterIds.h"
#include "voice/WaveformProvider.h"

namespace {

using ParameterIndex::OscillatorParameter;
using ParameterIndex::OscillatorRow;

constexpr int kParams[] = {OscillatorParameter(0, OscillatorRow::kWaveform),
                           OscillatorParameter(1, OscillatorRow::kWaveform),
                           OscillatorParameter(2, OscillatorRow::kWaveform)};

std::string Waveform(int number) { return WaveformName(number); }
std::string Face(int choice, double) { return WaveformName(choice); }

}  // namespace

IQhWaveformPresetMenu::IQhWaveformPresetMenu(KromVelto* plugin, int unit, const IntRect& rect,
                                             const TextStyle* style, const ArgbColor& background)
    : IQhSelectorMenu(plugin, unit,
                      Choices{ParamOfUnit(kParams, unit), Quarnholt::WaveformProvider::kWaveformCount,
                              Waveform, nullptr, Face},
                      rect, style, background) {}
