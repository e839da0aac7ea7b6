// A horizontal fader: a handle bitmap moving along a track of the given length. A press puts
// the handle under the pointer; dragging moves it with the pointer (ten times finer with Ctrl or
// Shift); a wheel notch moves 0.01.
#pragma once

#include "platform/iplug/BitmapStrip.h"
#include "platform/iplug/IControl.h"

class IFaderControl : public IControl {
 public:
  IFaderControl(IPlugBase* plug, int x, int y, int length, int paramIdx, const BitmapStrip& handle);
  ~IFaderControl() override = default;

  void MousePressed(int x, int y, MouseState* mouse) override;
  void MouseDragged(int x, int y, int dx, int dy, MouseState* mouse) override;
  void WheelTurned(int x, int y, MouseState* mouse, int notches) override;
  bool Paint(IGraphics* graphics) override;
  // Where the handle's left edge stands for the current value.
  int HandleLeft() const;

 private:
  int Travel() const;  // pixels the handle moves over the whole range
  void SetFromUser(double normalised);

  int m_Length;
  BitmapStrip m_Handle;
};
