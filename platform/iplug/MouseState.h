// Which buttons and modifier keys were down with a mouse event.
#pragma once

struct MouseState {
  bool Left = false;
  bool Right = false;
  bool Middle = false;
  bool Shift = false;
  bool Ctrl = false;
  bool Alt = false;
};
