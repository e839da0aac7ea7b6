/*
 * Builds a selector menu over one oscillator's waveform parameter, naming the WaveformProvider's
 * waveforms with WaveformName in both the list and the caption.
 */
#include "editor/controls/IQhWaveformPresetMenu.h"

#include "voice/WaveformProvider.h"

namespace {

std::string Waveform(int number) { return WaveformName(number); }
// The caption takes the chosen number only and ignores the second argument.
std::string Face(int choice, double) { return WaveformName(choice); }

}  // namespace

IQhWaveformPresetMenu::IQhWaveformPresetMenu(KromVelto* plugin, int unit, const IntRect& rect,
                                             const TextStyle* style, const ArgbColor& background)
    : IQhSelectorMenu(plugin, unit,
                      Choices{OscillatorParamOfUnit(unit, ParameterIndex::OscillatorRow::kWaveform),
                              Quarnholt::WaveformProvider::kWaveformCount, Waveform, nullptr, Face},
                      rect, style, background) {}
