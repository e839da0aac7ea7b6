#include "harness/X11TestWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace harness {

namespace {
Display* D(void* display) { return static_cast<Display*>(display); }
}  // namespace

X11TestWindow::~X11TestWindow() {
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
  XSelectInput(display, m_Window, StructureNotifyMask);
  XMapWindow(display, m_Window);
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
  m_Window = 0;
}

void* X11TestWindow::ParentHandle() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(m_Window)); }

bool X11TestWindow::ClickButton(int x, int y, int button) const {
  const ::Window child = Child();
  if (!child || button < 1 || button > 3) return false;
  for (int type : {ButtonPress, ButtonRelease}) {
    XEvent event{};
    event.xbutton.type = type;
    event.xbutton.display = D(m_Display);
    event.xbutton.window = child;
    event.xbutton.root = DefaultRootWindow(D(m_Display));
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.button = static_cast<unsigned>(button);
    event.xbutton.state = type == ButtonRelease ? Button1Mask << (button - 1) : 0;
    event.xbutton.same_screen = True;
    XSendEvent(D(m_Display), child, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
  }
  XFlush(D(m_Display));
  return true;
}

bool X11TestWindow::Move(int x, int y) const {
  const ::Window child = Child();
  if (!child) return false;
  XEvent event{};
  event.xmotion.type = MotionNotify;
  event.xmotion.display = D(m_Display);
  event.xmotion.window = child;
  event.xmotion.root = DefaultRootWindow(D(m_Display));
  event.xmotion.x = x;
  event.xmotion.y = y;
  event.xmotion.same_screen = True;
  XSendEvent(D(m_Display), child, True, PointerMotionMask, &event);
  XFlush(D(m_Display));
  return true;
}

bool X11TestWindow::Key(unsigned long keysym) const {
  const ::Window child = Child();
  if (!child) return false;
  const KeyCode code = XKeysymToKeycode(D(m_Display), static_cast<KeySym>(keysym));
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

unsigned long X11TestWindow::Child() const {
  if (!m_Display) return 0;
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(D(m_Display), m_Window, &root, &parent, &children, &count)) return 0;
  const ::Window first = count > 0 ? children[0] : 0;
  if (children) XFree(children);
  return first;
}

int X11TestWindow::ChildCount() const {
  if (!m_Display) return 0;
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(D(m_Display), m_Window, &root, &parent, &children, &count)) return 0;
  if (children) XFree(children);
  return static_cast<int>(count);
}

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

bool X11TestWindow::Click(int x, int y) const {
  const ::Window child = Child();
  if (!child) return false;
  for (int type : {ButtonPress, ButtonRelease}) {
    XEvent event{};
    event.xbutton.type = type;
    event.xbutton.display = D(m_Display);
    event.xbutton.window = child;
    event.xbutton.root = DefaultRootWindow(D(m_Display));
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.button = Button1;
    event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
    event.xbutton.same_screen = True;
    XSendEvent(D(m_Display), child, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
  }
  XFlush(D(m_Display));
  return true;
}

bool X11TestWindow::Drag(int x, int y, int dx, int dy, int steps) {
  const ::Window child = Child();
  if (!child) return false;
  if (steps < 1) steps = 1;
  m_TimeMs += 1000;
  auto button = [&](int type, int bx, int by) {
    XEvent event{};
    event.xbutton.type = type;
    event.xbutton.display = D(m_Display);
    event.xbutton.window = child;
    event.xbutton.root = DefaultRootWindow(D(m_Display));
    event.xbutton.time = m_TimeMs++;
    event.xbutton.x = bx;
    event.xbutton.y = by;
    event.xbutton.button = Button1;
    event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
    event.xbutton.same_screen = True;
    XSendEvent(D(m_Display), child, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
  };
  button(ButtonPress, x, y);
  for (int i = 1; i <= steps; ++i) {
    XEvent event{};
    event.xmotion.type = MotionNotify;
    event.xmotion.display = D(m_Display);
    event.xmotion.window = child;
    event.xmotion.root = DefaultRootWindow(D(m_Display));
    event.xmotion.time = m_TimeMs++;
    event.xmotion.x = x + dx * i / steps;
    event.xmotion.y = y + dy * i / steps;
    event.xmotion.state = Button1Mask;
    event.xmotion.is_hint = NotifyNormal;
    event.xmotion.same_screen = True;
    XSendEvent(D(m_Display), child, True, PointerMotionMask | Button1MotionMask, &event);
  }
  button(ButtonRelease, x + dx, y + dy);
  XFlush(D(m_Display));
  return true;
}

void X11TestWindow::Sync() const {
  if (m_Display) XSync(D(m_Display), False);
}

}  // namespace harness
