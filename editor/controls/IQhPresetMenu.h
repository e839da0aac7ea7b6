// The preset bar's name display: the current preset's number and name, a popup of every preset
// (left button) and renaming the current preset in an entry field (right button).
#pragma once

#include "platform/iplug/HeapString.h"
#include "platform/iplug/IControl.h"

class KromVelto;

class IQhPresetMenu : public IControl {
 public:
  static constexpr std::size_t kFaceLength = 32;  // characters shown
  static constexpr int kRenameLength = 253;       // characters the entry field takes
  static constexpr std::size_t kRenameTaken = 256;  // characters of an entered name used

  // style null: the control's default style.
  IQhPresetMenu(KromVelto* plugin, const IntRect& rect, const TextStyle* style, const ArgbColor& background);
  ~IQhPresetMenu() override = default;

  void MousePressed(int x, int y, MouseState* mouse) override;
  // The new name of the current preset, which also stores the sound as it is now.
  void TextEntered(const char* text) override;
  bool Paint(IGraphics* graphics) override;

  // "NN: name" of the current preset, as painted.
  const char* Face() const { return m_Text.Get(); }
  const ArgbColor& Background() const { return m_Background; }

 private:
  void UpdateFace();

  HeapString m_Text;
  ArgbColor m_Background;
  KromVelto* m_Plugin;
};
