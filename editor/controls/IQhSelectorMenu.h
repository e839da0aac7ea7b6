// What the selector menus share: a face showing the current choice of a multi-way parameter in
// a coloured box, read from the engine at every paint so it follows the host, program changes
// and the steppers; and on a press a popup of every choice, numbered from 1 with the current one
// ticked, whose choice sets the parameter through the framework as a knob would. Not bound to
// the parameter: a click starts no host edit.
#pragma once

#include <string>

#include "platform/iplug/IControl.h"

class KromVelto;

class IQhSelectorMenu : public IControl {
 public:
  static constexpr int kFaceCharacters = 32;
  static constexpr int kDefaultTextSize = 14;  // pixels, when the builder gives no style

  // style null: "Arial" 14 in opaque black.
  IQhSelectorMenu(KromVelto* plugin, const IntRect& rect, const TextStyle* style, const ArgbColor& background);
  ~IQhSelectorMenu() override = default;

  void MousePressed(int x, int y, MouseState* mouse) override;
  bool Paint(IGraphics* graphics) override;

  const ArgbColor& Background() const { return m_Background; }
  // The face as the last paint drew it.
  const char* FaceText() const { return m_Face; }
  // The face for the engine's current state.
  std::string CurrentFace() const;
  // What a choice of popup item i writes to the parameter (normalised).
  virtual double ValueForItem(int item) const = 0;
  virtual int ParamIndex() const = 0;
  virtual int ItemCount() const = 0;
  virtual std::string ItemText(int item) const = 0;
  // The engine's current choice, -1 when it is none of the items.
  virtual int CurrentChoice() const = 0;

 protected:
  virtual std::string Face() const = 0;
  // The plug-in's value of a parameter, from its slot of the current values.
  double SlotValue(int paramIdx) const;

  KromVelto* m_Plugin;
  ArgbColor m_Background;

 private:
  char m_Face[kFaceCharacters + 1] = {};
};
