// The editor's window on Linux: an X11 child of the host's window, on a display connection of
// its own. It shows the editor's surface with XPutImage and turns X events into the editor's
// mouse calls; the host's idle calls pump it, so it needs no thread.
#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "platform/iplug/EditorWindow.h"

class X11EditorWindow : public EditorWindow {
 public:
  static constexpr unsigned long kDoubleClickMs = 400;
  static constexpr int kDoubleClickSlop = 4;  // pixels

  // Null when there is no display, the parent is not a window or its visual is not 24-bit
  // true colour.
  static std::unique_ptr<X11EditorWindow> Create(IGraphics& editor, ::Window parent);
  ~X11EditorWindow() override;

  void PumpEvents() override;
  void ShowSurface(const IntRect& area) override;
  unsigned long NativeHandle() const override { return m_Window; }
  void TakeKeyboardFocus() override;
  void ReleaseKeyboardFocus() override;

 private:
  X11EditorWindow(IGraphics& editor, Display* display) : m_Editor(editor), m_Display(display) {}
  bool Build(::Window parent);
  void Handle(const XEvent& event);
  void SetFocus(::Window window);
  // The window will never see the release of the buttons down: the editor ends the gesture.
  void LoseMouse();
  void MarkWindowGone();

  IGraphics& m_Editor;
  Display* m_Display = nullptr;
  ::Window m_Window = 0;
  GC m_Gc = nullptr;
  XImage* m_Image = nullptr;
  unsigned int m_LastButton = 0;
  unsigned long m_LastPressTime = 0;
  int m_LastPressX = -100;
  int m_LastPressY = -100;
  unsigned int m_ButtonsDown = 0;
  ::Window m_FocusBefore = 0;  // who had the keyboard before a popup took it
  // The host destroyed our window (with its own): it is never used again, nor destroyed twice.
  bool m_WindowGone = false;
};
