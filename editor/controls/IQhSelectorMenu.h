// A selector menu: a face showing the current choice of a multi-way parameter in a coloured
// box, read from the engine at every paint so it follows the host, program changes and the
// steppers; and on a press a popup of every choice, numbered from 1 with the current one ticked,
// whose choice sets the parameter through the framework as a knob would. Not bound to the
// parameter: a click starts no host edit. The menus differ only in their Choices, which the
// named menus (IQhWaveformPresetMenu, ...) supply.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "base/ParameterIds.h"
#include "platform/iplug/IControl.h"

class KromVelto;

class IQhSelectorMenu : public IControl {
 public:
  static constexpr int kFaceCharacters = 32;
  static constexpr int kDefaultTextSize = 14;  // pixels, when the builder gives no style

  // What one menu selects and how it shows it. Item i writes i / (itemCount - 1), normalised.
  struct Choices {
    int paramIndex;  // -1 for a unit the menu does not have
    int itemCount;
    std::string (*itemText)(int item);
    // The engine's current choice, -1 when it is none of the items; null: the choice is the
    // parameter's value v mapped as the engine maps it, floor(v * (itemCount - 1) + 0.5).
    int (*engineChoice)(KromVelto& plugin);
    // The face for the current choice and the parameter's value (normalised).
    std::string (*face)(int choice, double value);
  };

  // unit: which of several like parameters the menu serves (0 for a menu of one); style null:
  // "Arial" 14 in opaque black.
  IQhSelectorMenu(KromVelto* plugin, int unit, const Choices& choices, const IntRect& rect,
                  const TextStyle* style, const ArgbColor& background);
  ~IQhSelectorMenu() override = default;

  void MousePressed(int x, int y, MouseState* mouse) override;
  bool Paint(IGraphics* graphics) override;

  int Unit() const { return m_Unit; }
  const ArgbColor& Background() const { return m_Background; }
  // The face as the last paint drew it.
  const char* FaceText() const { return m_Face; }
  // The face for the engine's current state.
  std::string CurrentFace() const;
  // What a choice of popup item i writes to the parameter (normalised).
  double ValueForItem(int item) const;
  int ParamIndex() const { return m_Choices.paramIndex; }
  int ItemCount() const { return m_Choices.itemCount; }
  std::string ItemText(int item) const { return m_Choices.itemText(item); }
  // The engine's current choice, -1 when it is none of the items.
  int CurrentChoice() const;

 protected:
  // The parameter a unit serves among like ones, -1 for a unit there is none of.
  static int ParamOfUnit(std::span<const int> params, int unit) {
    return unit >= 0 && static_cast<std::size_t>(unit) < params.size()
               ? params[static_cast<std::size_t>(unit)]
               : -1;
  }
  // The row's parameter of oscillator `unit` (0-2); -1 for any other unit.
  static int OscillatorParamOfUnit(int unit, ParameterIndex::OscillatorRow row) {
    return unit >= 0 && unit < ParameterIndex::kOscillatorCount ? ParameterIndex::OscillatorParameter(unit, row)
                                                                 : -1;
  }

 private:
  // The plug-in's value of the parameter, from its slot of the current values.
  double ParamValue() const;

  KromVelto* m_Plugin;
  int m_Unit;
  ArgbColor m_Background;
  Choices m_Choices;
  char m_Face[kFaceCharacters + 1] = {};
};
