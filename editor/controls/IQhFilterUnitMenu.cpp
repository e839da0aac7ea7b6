/*
 * Builds each selector menu's choices from its unit number. Units 6 and 7 take the filter unit's
 * types and read the current choice back from the unit. Every other unit takes the five oscillator
 * filters and the parameter ParamOfUnit picks from the table, with no reader.
 */
#include "editor/controls/IQhFilterUnitMenu.h"

#include "base/ParameterIds.h"
#include "core/KromVelto.h"
#include "effects/FilterUnit.h"

namespace {

using ParameterIndex::OscillatorParameter;
using ParameterIndex::OscillatorRow;

// Left then right filter type for oscillators 0, 1 and 2 in turn, so entry 2k is oscillator k's
// left and 2k + 1 its right.
constexpr int kOscillatorParams[] = {OscillatorParameter(0, OscillatorRow::kFilterTypeLeft),
                                     OscillatorParameter(0, OscillatorRow::kFilterTypeRight),
                                     OscillatorParameter(1, OscillatorRow::kFilterTypeLeft),
                                     OscillatorParameter(1, OscillatorRow::kFilterTypeRight),
                                     OscillatorParameter(2, OscillatorRow::kFilterTypeLeft),
                                     OscillatorParameter(2, OscillatorRow::kFilterTypeRight)};
constexpr int kFilter1Unit = 6;
constexpr int kFilter2Unit = 7;
constexpr int kOscillatorFilters = 5;
// The short names label the face and the long names fill the popup, both indexed by the same
// choice.
constexpr const char* kShortNames[kOscillatorFilters] = {"PK LP", "PK HP", "PK BP", "BW HP", "BW LP"};
constexpr const char* kLongNames[kOscillatorFilters] = {"Paul Kellett LP", "Paul Kellett HP", "Paul Kellett BP",
                                                        "Butterworth HP", "Butterworth LP"};

// An item outside 0-4 gets an empty label, while the face shows "Unknown".
std::string OscillatorItem(int item) {
  return item >= 0 && item < kOscillatorFilters ? kLongNames[item] : "";
}
std::string OscillatorFace(int choice, double) {
  return choice >= 0 && choice < kOscillatorFilters ? kShortNames[choice] : "Unknown";
}

// The filter unit's types as last applied, which is what it plays.
std::string Filter1Item(int item) { return Quarnholt::Filter1TypeLongName(item); }
// Reads the type the unit has applied rather than the parameter's value.
int Filter1Choice(KromVelto& plugin) { return plugin.MainFilterUnit().Filter1Type(); }
std::string Filter1Face(int choice, double) {
  return choice >= 0 && choice < Quarnholt::kFilter1TypeCount ? Quarnholt::Filter1TypeShortName(choice) : "";
}
std::string Filter2Item(int item) { return Quarnholt::Filter2TypeLongName(item); }
int Filter2Choice(KromVelto& plugin) { return plugin.MainFilterUnit().Filter2Type(); }
std::string Filter2Face(int choice, double) {
  return choice >= 0 && choice < Quarnholt::kFilter2TypeCount ? Quarnholt::Filter2TypeShortName(choice) : "";
}

IQhSelectorMenu::Choices ChoicesOf(int unit, int oscillatorParam) {
  if (unit == kFilter1Unit)
    return {ParameterIndex::kFilter1Type, Quarnholt::kFilter1TypeCount, Filter1Item, Filter1Choice,
            Filter1Face};
  if (unit == kFilter2Unit)
    return {ParameterIndex::kFilter2Type, Quarnholt::kFilter2TypeCount, Filter2Item, Filter2Choice,
            Filter2Face};
  // Any unit other than 6 or 7 falls through to the oscillator choices.
  return {oscillatorParam, kOscillatorFilters, OscillatorItem, nullptr, OscillatorFace};
}

}  // namespace

// ParamOfUnit is evaluated for units 6 and 7 too; ChoicesOf ignores its result there.
IQhFilterUnitMenu::IQhFilterUnitMenu(KromVelto* plugin, int unit, const IntRect& rect, const TextStyle* style,
                                     const ArgbColor& background)
    : IQhSelectorMenu(plugin, unit, ChoicesOf(unit, ParamOfUnit(kOscillatorParams, unit)), rect, style,
                      background) {}
