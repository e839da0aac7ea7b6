// A host's top-level X11 window for editor tests: the parent the plug-in opens its editor in,
// with helpers to find the editor's child window, read its pixels and click it with synthetic
// X events. Linux only.
#pragma once

#include <cstdint>
#include <vector>

namespace harness {

class X11TestWindow {
 public:
  X11TestWindow() = default;
  ~X11TestWindow();
  X11TestWindow(const X11TestWindow&) = delete;
  X11TestWindow& operator=(const X11TestWindow&) = delete;

  // Connects to $DISPLAY and maps a window of the given size; false without a display.
  bool Open(int width, int height);
  // What effEditOpen expects as its pointer argument.
  void* ParentHandle() const;
  // A press and release of button 1 (left), 2 (middle) or 3 (right) at (x, y) of the child.
  bool ClickButton(int x, int y, int button) const;
  // The pointer moving to (x, y) of the child with no button down.
  bool Move(int x, int y) const;
  // A key pressed and released on the child, by X keysym.
  bool Key(unsigned long keysym) const;
  // The first child window of the parent (the editor), or 0.
  unsigned long Child() const;
  int ChildCount() const;
  // 0x00RRGGBB pixels of a rectangle of the child, row by row; empty when there is no child.
  std::vector<uint32_t> Capture(int left, int top, int width, int height) const;
  // A left-button press and release at (x, y) of the child, sent as X events.
  bool Click(int x, int y) const;
  // A left-button drag as X events: press at (x, y), the pointer moving by (dx, dy) in steps,
  // release where it ends. Presses are stamped a second apart, so no two make a double click.
  bool Drag(int x, int y, int dx, int dy, int steps = 4);
  // The same drag without its release: the button stays down until Release.
  bool Hold(int x, int y, int dx, int dy, int steps = 4);
  bool Release(int x, int y);
  // Moves the real pointer to (x, y) of the child, as a user would.
  bool MovePointer(int x, int y) const;
  // This connection grabs the pointer or the keyboard (a host's menu, a desktop switching
  // windows), taking it from whoever had it; false when the server refused. Given back after.
  bool TakePointer() const;
  void GiveBackPointer() const;
  bool TakeKeyboard() const;
  void GiveBackKeyboard() const;
  // Gives the child the keyboard focus.
  bool FocusChild() const;
  // Unmaps the child, as a host hiding the editor may.
  bool UnmapChild() const;
  void Sync() const;
  // Destroys the window (and with it every child), as a host may before it closes the editor.
  void Destroy();

 private:
  void* m_Display = nullptr;  // Display*, kept opaque so users need no X headers
  unsigned long m_Window = 0;
  unsigned long m_TimeMs = 1000000;  // X server time of the next synthetic event
};

}  // namespace harness
