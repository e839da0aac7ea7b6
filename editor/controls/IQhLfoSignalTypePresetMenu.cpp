/*
 * Sets up a selector menu for one oscillator's LFO waveform parameter with five choices. The popup
 * lists full names, and the face shows the engine's waveform name for the parameter value.
 */
#include "editor/controls/IQhLfoSignalTypePresetMenu.h"

#include "voice/Modulator.h"

namespace {

constexpr int kForms = 5;
// The popup spells out what the face abbreviates.
constexpr const char* kItems[kForms] = {"Sine", "Sine (Positive Part)", "Sine (Negative Part)",
                                        "Sine (Absolute Value)", "Sine (Inverted)"};

// Items outside 0-4 give an empty string instead of reading past the table.
std::string Item(int item) { return item >= 0 && item < kForms ? kItems[item] : ""; }
std::string Face(int, double value) { return LfoWaveformName(value); }

}  // namespace

// With no engine-choice function, the current choice comes from the value: v 0.5 gives floor(0.5 *
// 4 + 0.5) = 2.
IQhLfoSignalTypePresetMenu::IQhLfoSignalTypePresetMenu(KromVelto* plugin, int unit, const IntRect& rect,
                                                       const TextStyle* style, const ArgbColor& background)
    : IQhSelectorMenu(plugin, unit,
                      Choices{OscillatorParamOfUnit(unit, ParameterIndex::OscillatorRow::kLfoWaveform), kForms,
                              Item, nullptr, Face},
                      rect, style, background) {}
