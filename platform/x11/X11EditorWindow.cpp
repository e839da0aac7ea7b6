/*
 * Shows the editor as an X11 child of the host's window, on a Display connection of its own. Build
 * makes the window, a GC and a 32-bit client image. ShowSurface copies editor surface rows into
 * that image and puts them on screen. PumpEvents drains the connection and turns events into the
 * editor's mouse and key calls. Xlib calls run inside an XErrorScope, and a BadWindow or
 * BadDrawable on our window, or its DestroyNotify, sets m_WindowGone. From then on the window is
 * never used again and any mouse capture is dropped.
 */
#include "platform/x11/X11EditorWindow.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/iplug/IGraphics.h"
#include "platform/x11/XdgOpen.h"

namespace {

// Xlib reports protocol errors through one process-wide callback whose default ends the
// process. While one of our calls runs (and until its requests are answered), errors on our own
// connection are noted here instead; errors on other connections go on to the handler that was
// installed before. Nothing of ours stays installed outside our calls.
class XErrorScope {
 public:
  // syncAtEnd false: the connection is closed inside the scope.
  explicit XErrorScope(Display* display, bool syncAtEnd = true)
      : m_Display(display), m_SyncAtEnd(syncAtEnd), m_Outer(t_Active) {
    // The scope joins the chain before the handler is installed, so Handle can find it.
    t_Active = this;
    m_Previous = XSetErrorHandler(&Handle);
  }
  ~XErrorScope() {
    // The sync makes the errors of this scope's requests arrive while Handle is still installed.
    // It is skipped once the connection has been closed.
    if (m_SyncAtEnd) XSync(m_Display, False);
    XSetErrorHandler(m_Previous);
    t_Active = m_Outer;
  }
  XErrorScope(const XErrorScope&) = delete;
  XErrorScope& operator=(const XErrorScope&) = delete;

  // Answers every request made so far, so that their errors are in.
  void SyncNow() { XSync(m_Display, False); }
  bool Failed() const { return m_Failed; }
  // Whether the server said that this window (or drawable) is not there.
  bool Lost(::Window window) const { return m_LostResource != 0 && m_LostResource == window; }

 private:
  static int Handle(Display* display, XErrorEvent* error) {
    // The innermost scope on the same connection takes the error. Returning 0 tells Xlib the error
    // was handled.
    for (XErrorScope* scope = t_Active; scope; scope = scope->m_Outer) {
      if (scope->m_Display != display) continue;
      scope->m_Failed = true;
      if (error->error_code == BadWindow || error->error_code == BadDrawable)
        scope->m_LostResource = error->resourceid;
      return 0;
    }
    // Inner scopes saved Handle itself as their previous handler, so only the outermost one holds
    // the handler that was there before any scope; with none, the error is dropped.
    XErrorScope* outermost = t_Active;
    while (outermost && outermost->m_Outer) outermost = outermost->m_Outer;
    return outermost && outermost->m_Previous ? outermost->m_Previous(display, error) : 0;
  }

  // Each thread has its own chain of scopes.
  static thread_local XErrorScope* t_Active;
  Display* m_Display;
  bool m_SyncAtEnd;
  XErrorScope* m_Outer;
  XErrorHandler m_Previous = nullptr;
  bool m_Failed = false;
  // 0 means no lost resource was reported.
  XID m_LostResource = 0;
};

thread_local XErrorScope* XErrorScope::t_Active = nullptr;

// The state of a press does not include the pressed button yet, so the button is added from its
// own argument; callers pass 0 when there is none.
MouseState StateOf(unsigned int state, unsigned int button) {
  MouseState m;
  m.Left = button == Button1 || (state & Button1Mask);
  m.Middle = button == Button2 || (state & Button2Mask);
  m.Right = button == Button3 || (state & Button3Mask);
  m.Shift = state & ShiftMask;
  m.Ctrl = state & ControlMask;
  m.Alt = state & Mod1Mask;
  return m;
}

// The editing key of a keysym and the character it types (Latin-1 from XLookupString, written
// as UTF-8).
KeyStroke KeyOf(XKeyEvent key) {
  char latin1[8] = {};
  KeySym sym = NoSymbol;
  // One byte is left unused so the text stays terminated; n is the number of bytes written.
  const int n = XLookupString(&key, latin1, sizeof latin1 - 1, &sym, nullptr);
  KeyStroke press;
  switch (sym) {
    case XK_Up: case XK_KP_Up: press.Key = EditorKey::kUp; break;
    case XK_Down: case XK_KP_Down: press.Key = EditorKey::kDown; break;
    case XK_Left: case XK_KP_Left: press.Key = EditorKey::kLeft; break;
    case XK_Right: case XK_KP_Right: press.Key = EditorKey::kRight; break;
    case XK_Home: case XK_KP_Home: press.Key = EditorKey::kHome; break;
    case XK_End: case XK_KP_End: press.Key = EditorKey::kEnd; break;
    case XK_Return: case XK_KP_Enter: press.Key = EditorKey::kReturn; break;
    case XK_Escape: press.Key = EditorKey::kEscape; break;
    case XK_BackSpace: press.Key = EditorKey::kBackspace; break;
    case XK_Delete: case XK_KP_Delete: press.Key = EditorKey::kDelete; break;
    default: break;
  }
  // Text is produced only for a single byte and only when the key is not an editing key.
  if (press.Key == EditorKey::kNone && n == 1) {
    const unsigned char c = static_cast<unsigned char>(latin1[0]);
    // Control bytes, DEL and 0x80 to 0x9F type nothing.
    if (c >= 0x20 && c < 0x7F) {
      press.Text[0] = static_cast<char>(c);
    } else if (c >= 0xA0) {
      // Latin-1 0xA0 to 0xFF becomes two UTF-8 bytes: 0xE9 gives 0xC3 then 0xA9.
      press.Text[0] = static_cast<char>(0xC0 | (c >> 6));
      press.Text[1] = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return press;
}

}  // namespace

bool OpenWebPageOnDesktop(const char* address) { return XdgOpen::Open(address); }

std::unique_ptr<EditorWindow> CreateEditorWindow(IGraphics& editor, void* parent) {
  // The host's window id arrives as a pointer-sized value.
  return X11EditorWindow::Create(editor, static_cast<::Window>(reinterpret_cast<std::uintptr_t>(parent)));
}

std::unique_ptr<X11EditorWindow> X11EditorWindow::Create(IGraphics& editor, ::Window parent) {
  // When Build fails, the unique_ptr deletes the window, and its destructor closes the connection.
  if (parent == 0) return nullptr;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  std::unique_ptr<X11EditorWindow> window(new X11EditorWindow(editor, display));
  if (!window->Build(parent)) return nullptr;
  return window;
}

bool X11EditorWindow::Build(::Window parent) {
  XErrorScope errors(m_Display);
  XWindowAttributes parentAttributes{};
  const bool known = XGetWindowAttributes(m_Display, parent, &parentAttributes) != 0;
  // The sync makes a bad parent id show up as an error before its attributes are used.
  errors.SyncNow();
  Visual* visual = known ? parentAttributes.visual : nullptr;
  // Pixels are copied 4 bytes at a time without conversion, so only 24- or 32-bit visuals with
  // this red, green and blue layout are taken.
  const bool trueColour = visual && (parentAttributes.depth == 24 || parentAttributes.depth == 32) &&
                          visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
  if (!errors.Failed() && trueColour) {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(m_Display, DefaultScreen(m_Display));
    attributes.border_pixel = 0;
    // A window with the parent's visual gets the parent's colormap and an explicit border pixel,
    // as X requires when a visual differs from the default.
    attributes.colormap = parentAttributes.colormap;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                            KeyReleaseMask | LeaveWindowMask | EnterWindowMask | StructureNotifyMask |
                            FocusChangeMask;
    m_Window = XCreateWindow(m_Display, parent, 0, 0, static_cast<unsigned>(m_Editor.Width()),
                             static_cast<unsigned>(m_Editor.Height()), 0, parentAttributes.depth, InputOutput,
                             visual, CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes);
    errors.SyncNow();
  }
  if (!errors.Failed() && m_Window) {
    m_Gc = XCreateGC(m_Display, m_Window, 0, nullptr);
    // 4 bytes per pixel: 400 by 300 gives 480000 bytes, zeroed to black.
    const std::size_t bytes = static_cast<std::size_t>(m_Editor.Width()) * m_Editor.Height() * 4;
    char* data = static_cast<char*>(std::calloc(bytes, 1));
    if (data) {
      m_Image = XCreateImage(m_Display, visual, static_cast<unsigned>(parentAttributes.depth), ZPixmap, 0, data,
                             static_cast<unsigned>(m_Editor.Width()), static_cast<unsigned>(m_Editor.Height()), 32,
                             m_Editor.Width() * 4);
      // If no image was made, the pixels are still ours to free; once made, XDestroyImage frees
      // them.
      if (!m_Image) std::free(data);
    }
    XMapWindow(m_Display, m_Window);
    errors.SyncNow();
  }
  if (errors.Lost(m_Window)) m_WindowGone = true;
  // Success requires 32 bits per pixel, the layout ShowSurface's copy assumes.
  return !errors.Failed() && m_Window && m_Gc && m_Image && m_Image->bits_per_pixel == 32;
}

X11EditorWindow::~X11EditorWindow() {
  if (m_Image) XDestroyImage(m_Image);  // frees its pixels too
  {
    XErrorScope errors(m_Display);
    // A host may destroy its window (and with it ours) before it closes the editor.
    errors.SyncNow();
    XEvent event;
    // A DestroyNotify already queued means the server removed the window, so it is not destroyed
    // again.
    if (m_Window && XCheckTypedWindowEvent(m_Display, m_Window, DestroyNotify, &event)) m_WindowGone = true;
    if (m_Gc) XFreeGC(m_Display, m_Gc);
    if (m_Window && !m_WindowGone) XDestroyWindow(m_Display, m_Window);
  }
  // No sync at the end, since the connection is closed inside this scope; errors raised while
  // closing are still kept from the host.
  XErrorScope closing(m_Display, false);
  XCloseDisplay(m_Display);
}

void X11EditorWindow::ShowSurface(const IntRect& wanted) {
  // Exposed areas are clipped to the editor's bounds first.
  const IntRect area = wanted.Intersect(m_Editor.Bounds());
  if (area.IsEmpty() || !m_Image || m_WindowGone) return;
  XErrorScope errors(m_Display);
  const LiceBitmap& surface = m_Editor.Surface();
  for (int y = area.Top; y < area.Bottom; ++y) {
    // Image rows are stepped by bytes_per_line, which may hold padding; only the area's columns
    // are copied.
    char* row = m_Image->data + static_cast<std::ptrdiff_t>(y) * m_Image->bytes_per_line;
    std::memcpy(row + area.Left * 4, surface.Row(y) + area.Left, static_cast<std::size_t>(area.Width()) * 4);
  }
  XPutImage(m_Display, m_Window, m_Gc, m_Image, area.Left, area.Top, area.Left, area.Top,
            static_cast<unsigned>(area.Width()), static_cast<unsigned>(area.Height()));
  // The sync brings in a BadWindow or BadDrawable before Lost is checked.
  errors.SyncNow();
  if (errors.Lost(m_Window)) MarkWindowGone();
}

void X11EditorWindow::TakeKeyboardFocus() {
  int revert = 0;
  // The previous holder is remembered for ReleaseKeyboardFocus.
  XGetInputFocus(m_Display, &m_FocusBefore, &revert);
  SetFocus(m_Window);
}

void X11EditorWindow::ReleaseKeyboardFocus() {
  ::Window now = 0;
  int revert = 0;
  XGetInputFocus(m_Display, &now, &revert);
  // Given back only if nobody else took it meanwhile.
  if (now == m_Window && m_FocusBefore != 0 && m_FocusBefore != m_Window) SetFocus(m_FocusBefore);
  m_FocusBefore = 0;
}

void X11EditorWindow::SetFocus(::Window window) {
  // A window that is not viewable (the host maps its parent later) or gone answers an error,
  // which must not reach the host.
  if (m_WindowGone && window == m_Window) return;
  XErrorScope errors(m_Display);
  XSetInputFocus(m_Display, window, RevertToParent, CurrentTime);
  errors.SyncNow();
  if (errors.Lost(m_Window)) MarkWindowGone();
}

void X11EditorWindow::LoseMouse() {
  // With no buttons held, a later release no longer produces OnMouseUp.
  m_ButtonsDown = 0;
  m_Editor.MouseCaptureLost();
}

void X11EditorWindow::MarkWindowGone() {
  m_WindowGone = true;  // never touched again
  LoseMouse();
}

void X11EditorWindow::PumpEvents() {
  XErrorScope errors(m_Display);
  while (XPending(m_Display) > 0) {
    XEvent event;
    XNextEvent(m_Display, &event);
    // Events for other windows are skipped, and so is every event once the window is gone, but the
    // queue is still drained.
    if (event.xany.window != m_Window || m_WindowGone) continue;
    if (event.type == DestroyNotify && event.xdestroywindow.window == m_Window) {
      MarkWindowGone();
      continue;
    }
    Handle(event);
  }
  errors.SyncNow();
  // Catches an error on our window that no inner scope reported.
  if (errors.Lost(m_Window) && !m_WindowGone) MarkWindowGone();
}

void X11EditorWindow::Handle(const XEvent& event) {
  switch (event.type) {
    case Expose: {
      const XExposeEvent& e = event.xexpose;
      ShowSurface(IntRect{e.x, e.y, e.x + e.width, e.y + e.height});
      break;
    }
    case ButtonPress: {
      const XButtonEvent& e = event.xbutton;
      // Button 4 scrolls by +1 and button 5 by -1.
      if (e.button == Button4 || e.button == Button5) {
        m_Editor.OnMouseWheel(e.x, e.y, StateOf(e.state, 0), e.button == Button4 ? 1 : -1);
        break;
      }
      if (e.button > Button3) break;
      const MouseState mouse = StateOf(e.state, e.button);
      // A second press of the same button, within kDoubleClickMs and kDoubleClickSlop pixels of
      // the last one, is a double click. m_LastButton is then reset to 0, so a third press starts
      // over.
      const bool twice = e.button == m_LastButton && e.time - m_LastPressTime < kDoubleClickMs &&
                         std::abs(e.x - m_LastPressX) <= kDoubleClickSlop &&
                         std::abs(e.y - m_LastPressY) <= kDoubleClickSlop;
      m_LastButton = twice ? 0 : e.button;
      m_LastPressTime = e.time;
      m_LastPressX = e.x;
      m_LastPressY = e.y;
      // One bit per button, from bit 1 to bit 3.
      m_ButtonsDown |= 1u << e.button;
      if (twice)
        m_Editor.OnMouseDoubleClick(e.x, e.y, mouse);
      else
        m_Editor.OnMouseDown(e.x, e.y, mouse);
      break;
    }
    case ButtonRelease: {
      const XButtonEvent& e = event.xbutton;
      // A release with no press of ours before it is ignored.
      if (e.button > Button3 || !(m_ButtonsDown & (1u << e.button))) break;
      m_ButtonsDown &= ~(1u << e.button);
      // OnMouseUp comes only when the last button is let go. The released button is removed from
      // the state, which still holds it: button 2 clears Button2Mask.
      if (m_ButtonsDown == 0) m_Editor.OnMouseUp(e.x, e.y, StateOf(e.state & ~(Button1Mask << (e.button - 1)), 0));
      break;
    }
    case MotionNotify: {
      const XMotionEvent& e = event.xmotion;
      if (m_ButtonsDown)
        m_Editor.OnMouseDrag(e.x, e.y, StateOf(e.state, 0));
      else
        m_Editor.OnMouseMove(e.x, e.y, StateOf(e.state, 0));
      break;
    }
    case LeaveNotify:
      // The pointer grab that a press gives us went to another client, or ended without our
      // release (our window became unviewable).
      if (m_ButtonsDown && (event.xcrossing.mode == NotifyGrab || event.xcrossing.mode == NotifyUngrab)) LoseMouse();
      // While buttons are held the pointer stays captured, so leaving is reported only without a
      // drag.
      if (!m_ButtonsDown) m_Editor.OnMouseOut();
      break;
    case FocusOut:
      // Another client grabbed the keyboard (a host's menu, the desktop switching windows).
      if (m_ButtonsDown && event.xfocus.mode == NotifyGrab) LoseMouse();
      break;
    case UnmapNotify:
      // An unmapped window loses the pointer grab, and its release goes elsewhere.
      if (m_ButtonsDown) LoseMouse();
      break;
    case KeyPress:
      m_Editor.OnKeyDown(KeyOf(event.xkey));
      break;
    default:
      break;
  }
}
