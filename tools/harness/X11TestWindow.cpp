/*
 * Hosts a plug-in editor under an X11 top-level window and drives it with synthetic events over
 * one display connection. Open connects, creates and maps the parent, and blocks until the server
 * reports it mapped. Afterwards each helper queries the window tree for the parent's first child
 * and targets that window. Button, motion and key events are built by hand, delivered with
 * XSendEvent and then flushed; Hold and Release stamp them from a member clock that advances with
 * each event. Grabs, focus changes and unmapping call XSync, so the server has acted before the
 * call returns.
 */
#include "harness/X11TestWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <utility>

namespace harness {

namespace {
Display* D(void* display) { return static_cast<Display*>(display); }
}  // namespace

X11TestWindow::~X11TestWindow() {
  // Without a display, Open never connected and there is nothing to release.
  if (!m_Display) return;
  if (m_Window) XDestroyWindow(D(m_Display), m_Window);
  XCloseDisplay(D(m_Display));
}

bool X11TestWindow::Open(int width, int height) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  m_Display = display;
  const int screen = DefaultScreen(display);
  m_Window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 0, BlackPixel(display, screen),
                                 BlackPixel(display, screen));
  // Selects structure events only, so that the MapNotify awaited below is delivered.
  XSelectInput(display, m_Window, StructureNotifyMask);
  XMapWindow(display, m_Window);
  // Blocks until the parent is viewable, so a plug-in can create its child in it; any other events
  // read here are discarded.
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify && event.xmap.window == m_Window) break;
  }
  return true;
}

void X11TestWindow::Destroy() {
  if (!m_Display || !m_Window) return;
  XDestroyWindow(D(m_Display), m_Window);
  XSync(D(m_Display), False);
  // Zeroing the id makes the destructor and the helpers skip the window; the connection stays open
  // until destruction.
  m_Window = 0;
}

// The Window id travels in the pointer's bits, converted through uintptr_t.
void* X11TestWindow::ParentHandle() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(m_Window)); }

namespace {

// One button event on window, as the server would deliver it; state holds the buttons down
// before the event.
void SendButton(::Display* display, ::Window window, int type, int x, int y, int button, unsigned long timeMs) {
  XEvent event{};
  event.xbutton.type = type;
  event.xbutton.display = display;
  event.xbutton.window = window;
  event.xbutton.root = DefaultRootWindow(display);
  event.xbutton.time = timeMs;
  event.xbutton.x = x;
  event.xbutton.y = y;
  event.xbutton.button = static_cast<unsigned>(button);
  // The state lists the buttons down before the event: none for a press, and for a release its own
  // button, e.g. button 3 gives Button1Mask << 2, which is Button3Mask.
  event.xbutton.state = type == ButtonRelease ? Button1Mask << (button - 1) : 0;
  event.xbutton.same_screen = True;
  // With propagate True, if no client selected this mask on the child, the server passes the event
  // up to the nearest ancestor that did.
  XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
}

void SendMotion(::Display* display, ::Window window, int x, int y, unsigned int buttons, unsigned long timeMs) {
  XEvent event{};
  event.xmotion.type = MotionNotify;
  event.xmotion.display = display;
  event.xmotion.window = window;
  event.xmotion.root = DefaultRootWindow(display);
  event.xmotion.time = timeMs;
  event.xmotion.x = x;
  event.xmotion.y = y;
  event.xmotion.state = buttons;
  event.xmotion.is_hint = NotifyNormal;
  event.xmotion.same_screen = True;
  // Adding Button1MotionMask when buttons are held reaches clients that select only button-motion
  // events during a drag.
  XSendEvent(display, window, True, PointerMotionMask | (buttons ? Button1MotionMask : 0), &event);
}

}  // namespace

bool X11TestWindow::ClickButton(int x, int y, int button) const {
  const ::Window child = Child();
  if (!child || button < 1 || button > 3) return false;
  // Stamped CurrentTime rather than the member clock, which lets this method stay const.
  for (int type : {ButtonPress, ButtonRelease}) SendButton(D(m_Display), child, type, x, y, button, CurrentTime);
  XFlush(D(m_Display));
  return true;
}

bool X11TestWindow::Move(int x, int y) const {
  const ::Window child = Child();
  if (!child) return false;
  SendMotion(D(m_Display), child, x, y, 0, CurrentTime);
  XFlush(D(m_Display));
  return true;
}

bool X11TestWindow::Key(unsigned long keysym) const {
  const ::Window child = Child();
  if (!child) return false;
  const KeyCode code = XKeysymToKeycode(D(m_Display), static_cast<KeySym>(keysym));
  // A keysym with no keycode in the server's current keymap yields 0, and nothing is sent; no
  // modifier state is set on the events.
  if (code == 0) return false;
  for (int type : {KeyPress, KeyRelease}) {
    XEvent event{};
    event.xkey.type = type;
    event.xkey.display = D(m_Display);
    event.xkey.window = child;
    event.xkey.root = DefaultRootWindow(D(m_Display));
    event.xkey.keycode = code;
    event.xkey.same_screen = True;
    XSendEvent(D(m_Display), child, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
  }
  XFlush(D(m_Display));
  return true;
}

// The first child window (the editor's) and how many there are.
static std::pair<unsigned long, int> FirstChild(void* display, unsigned long window) {
  if (!display) return {0, 0};
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  // XQueryTree lists the children in stacking order, bottommost first, in an Xlib-allocated array
  // that is freed here; failure or no display gives {0, 0}.
  if (!XQueryTree(D(display), window, &root, &parent, &children, &count)) return {0, 0};
  const ::Window first = count > 0 ? children[0] : 0;
  if (children) XFree(children);
  return {first, static_cast<int>(count)};
}

// Each call asks the server again, so the answer can change between calls.
unsigned long X11TestWindow::Child() const { return FirstChild(m_Display, m_Window).first; }

int X11TestWindow::ChildCount() const { return FirstChild(m_Display, m_Window).second; }

std::vector<uint32_t> X11TestWindow::Capture(int left, int top, int width, int height) const {
  std::vector<uint32_t> pixels;
  const ::Window child = Child();
  if (!child) return pixels;
  XImage* image = XGetImage(D(m_Display), child, left, top, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return pixels;
  pixels.reserve(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
  XDestroyImage(image);
  return pixels;
}

bool X11TestWindow::Click(int x, int y) const { return ClickButton(x, y, 1); }

bool X11TestWindow::Drag(int x, int y, int dx, int dy, int steps) {
  // The release lands at the last motion point, because step i = steps moves by exactly (dx, dy).
  return Hold(x, y, dx, dy, steps) && Release(x + dx, y + dy);
}

bool X11TestWindow::Hold(int x, int y, int dx, int dy, int steps) {
  const ::Window child = Child();
  if (!child) return false;
  // Too few steps become one step instead of failing.
  if (steps < 1) steps = 1;
  // A 1000 ms jump before each press keeps presses a second apart; with 4 steps the first Hold
  // stamps 1001000 to 1001004, Release 1001005, and the next press is 1002005.
  m_TimeMs += 1000;
  SendButton(D(m_Display), child, ButtonPress, x, y, 1, m_TimeMs++);
  for (int i = 1; i <= steps; ++i)
    SendMotion(D(m_Display), child, x + dx * i / steps, y + dy * i / steps, Button1Mask, m_TimeMs++);
  XFlush(D(m_Display));
  return true;
}

bool X11TestWindow::Release(int x, int y) {
  const ::Window child = Child();
  if (!child) return false;
  SendButton(D(m_Display), child, ButtonRelease, x, y, 1, m_TimeMs++);
  XFlush(D(m_Display));
  return true;
}

bool X11TestWindow::MovePointer(int x, int y) const {
  const ::Window child = Child();
  if (!child) return false;
  // Unlike Move, this moves the server's real pointer, so the server itself generates the crossing
  // and motion events; XSync waits for it.
  XWarpPointer(D(m_Display), None, child, 0, 0, 0, 0, x, y);
  XSync(D(m_Display), False);
  return true;
}

bool X11TestWindow::TakePointer() const {
  if (!m_Window) return false;
  // Grabs only button events, with owner_events False; any result other than GrabSuccess, such as
  // AlreadyGrabbed, returns false.
  const int result = XGrabPointer(D(m_Display), m_Window, False, ButtonPressMask | ButtonReleaseMask, GrabModeAsync,
                                  GrabModeAsync, None, None, CurrentTime);
  XSync(D(m_Display), False);
  return result == GrabSuccess;
}

void X11TestWindow::GiveBackPointer() const {
  if (!m_Display) return;
  XUngrabPointer(D(m_Display), CurrentTime);
  XSync(D(m_Display), False);
}

bool X11TestWindow::TakeKeyboard() const {
  if (!m_Window) return false;
  const int result = XGrabKeyboard(D(m_Display), m_Window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  XSync(D(m_Display), False);
  return result == GrabSuccess;
}

void X11TestWindow::GiveBackKeyboard() const {
  if (!m_Display) return;
  XUngrabKeyboard(D(m_Display), CurrentTime);
  XSync(D(m_Display), False);
}

bool X11TestWindow::FocusChild() const {
  const ::Window child = Child();
  if (!child) return false;
  // RevertToParent hands the focus to the parent if the child becomes unviewable.
  XSetInputFocus(D(m_Display), child, RevertToParent, CurrentTime);
  XSync(D(m_Display), False);
  return true;
}

bool X11TestWindow::UnmapChild() const {
  const ::Window child = Child();
  if (!child) return false;
  XUnmapWindow(D(m_Display), child);
  XSync(D(m_Display), False);
  return true;
}

void X11TestWindow::Sync() const {
  // Waits until the server has processed every request, keeping queued events, since discard is
  // False.
  if (m_Display) XSync(D(m_Display), False);
}

}  // namespace harness
