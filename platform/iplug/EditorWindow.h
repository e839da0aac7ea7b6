// The editor's window inside the host's: made by the platform layer (platform/x11 on Linux,
// platform/win32 on Windows), it shows the editor's surface and passes mouse and key events to
// the editor. It has no thread of its own: the host's idle call pumps it.
#pragma once

#include <memory>

#include "platform/draw/DrawTypes.h"

class IGraphics;

class EditorWindow {
 public:
  virtual ~EditorWindow() = default;
  // Hands every event the window system queued to the editor (repainting exposed areas).
  virtual void PumpEvents() = 0;
  // Copies an area of the editor's surface to the screen.
  virtual void ShowSurface(const IntRect& area) = 0;
  // The native window (an X11 Window id, an HWND).
  virtual unsigned long NativeHandle() const = 0;
  // Asks for the keyboard while a menu or an entry field is open, and gives it back after.
  virtual void TakeKeyboardFocus() {}
  virtual void ReleaseKeyboardFocus() {}
};

// A child window of parent (the host's native window) showing editor; null when the platform
// has none or the window cannot be made.
std::unique_ptr<EditorWindow> CreateEditorWindow(IGraphics& editor, void* parent);
// Hands a web address to the desktop's opener without waiting for it; false when the platform
// has none or it could not be started.
bool OpenWebPageOnDesktop(const char* address);
