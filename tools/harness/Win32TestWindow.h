// A host's top-level window for editor tests on Windows: the parent the plug-in opens its
// editor in, with helpers to find the editor's child window, read its pixels and click it with
// posted mouse messages. Its thread's message loop is run by Sync, as a host's loop would.
#pragma once

#include <cstdint>
#include <vector>

namespace harness {

class Win32TestWindow {
 public:
  Win32TestWindow() = default;
  ~Win32TestWindow();
  Win32TestWindow(const Win32TestWindow&) = delete;
  Win32TestWindow& operator=(const Win32TestWindow&) = delete;

  // Shows a window whose inside is width x height; false when none can be made.
  bool Open(int width, int height);
  // What effEditOpen expects as its pointer argument: the HWND.
  void* ParentHandle() const { return m_Window; }
  // The first child window of the parent (the editor), or null.
  void* Child() const;
  int ChildCount() const;
  // 0x00RRGGBB pixels of a rectangle of the child, row by row; empty when there is no child.
  std::vector<uint32_t> Capture(int left, int top, int width, int height) const;
  enum class Button { Left, Right };
  // A press and release at (x, y) of the child; a second click there within the system's time
  // is the double click it would be from a real mouse.
  bool Click(int x, int y, Button button = Button::Left, bool twice = false) const;
  // A press at (fromX, fromY), moves to (toX, toY) in steps, a release there.
  bool Drag(int fromX, int fromY, int toX, int toY, int steps) const;
  // The same drag without its release: the button stays down.
  bool Hold(int fromX, int fromY, int toX, int toY, int steps) const;
  // The parent takes the mouse capture from the child, as a host starting a drag of its own.
  void TakeCapture() const;
  // Wheel notches over (x, y) of the child; positive turns away from the user.
  bool Wheel(int x, int y, int notches) const;
  // Posts a window message (a key, a character) to the child.
  bool PostToChild(unsigned message, std::uintptr_t wParam, std::intptr_t lParam = 0) const;
  // Key and character messages that reached the parent window itself.
  int KeysReceived() const { return m_KeysReceived; }
  // Gives this thread's keyboard focus to the parent; whether the parent or the child has it.
  void FocusParent() const;
  bool ParentHasFocus() const;
  bool ChildHasFocus() const;
  // Delivers every message queued for this thread's windows.
  void Sync() const;
  // Destroys the parent (and with it any child) as a host closing its window would.
  void Destroy();
  // The parent's window procedure: counts the keys, leaves the rest to Windows.
  static std::intptr_t Dispatch(void* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

 private:
  void* m_Window = nullptr;  // HWND, kept opaque so users need no Windows headers
  int m_KeysReceived = 0;
};

}  // namespace harness
