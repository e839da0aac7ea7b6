// The editor's window on Windows: a child of the host's window that shows the editor's surface
// through a DIB section and turns window messages into the editor's mouse and key calls (editing
// keys from WM_KEYDOWN, typed characters from WM_CHAR as UTF-8). Its own 40 ms timer does the
// idle work and redraws what changed, so hosts that never send idle calls still see a live
// editor; the host's message loop delivers everything, on the host's user-interface thread.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>

#include "platform/iplug/EditorWindow.h"

class Win32EditorWindow : public EditorWindow {
 public:
  static constexpr UINT_PTR kRedrawTimer = 1;

  // Null when parent is not a window or the window cannot be made.
  static std::unique_ptr<Win32EditorWindow> Create(IGraphics& editor, HWND parent);
  ~Win32EditorWindow() override;

  // Nothing: the host's message loop delivers this window's messages.
  void PumpEvents() override;
  void ShowSurface(const IntRect& area) override;
  // Window handles keep their meaning in 32 bits, even in 64-bit processes.
  unsigned long NativeHandle() const override {
    return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(m_Window));
  }
  // While a menu or an entry field is open the editor has the keyboard; afterwards whoever had
  // it gets it back.
  void TakeKeyboardFocus() override;
  void ReleaseKeyboardFocus() override;
  HWND Handle() const { return m_Window; }

 private:
  explicit Win32EditorWindow(IGraphics& editor) : m_Editor(editor) {}
  bool Build(HWND parent);
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void CopyToDib(const IntRect& area);
  void Blit(HDC target, const IntRect& area);
  void ButtonDown(unsigned button, WPARAM wParam, LPARAM lParam, bool twice);
  void ButtonUp(unsigned button, WPARAM wParam, LPARAM lParam);
  void EndDrag();
  LRESULT PassKeyToHost(UINT message, WPARAM wParam, LPARAM lParam);

  IGraphics& m_Editor;
  HWND m_Window = nullptr;
  HDC m_DibDc = nullptr;
  HBITMAP m_Dib = nullptr;
  HGDIOBJ m_PreviousBitmap = nullptr;
  std::uint32_t* m_DibPixels = nullptr;  // top-down rows of the editor's width, BGRX
  unsigned m_ButtonsDown = 0;            // bit 0 left, 1 right, 2 middle
  int m_LastX = 0;
  int m_LastY = 0;
  int m_WheelRemainder = 0;  // wheel movement short of a notch, from fine-grained wheels
  bool m_TrackingLeave = false;
  bool m_HoldsClass = false;
  bool m_KeyboardTaken = false;
  HWND m_FocusBefore = nullptr;
  char32_t m_HighSurrogate = 0;  // the first half of a character beyond the first plane
};
