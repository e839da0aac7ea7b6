#include "platform/win32/Win32EditorWindow.h"

#include <windowsx.h>

#include <cstring>
#include <cwchar>

#include "platform/iplug/IGraphics.h"
#include "platform/iplug/KeyStroke.h"
#include "platform/win32/Win32Shell.h"

namespace {

constexpr unsigned kLeft = 1u << 0;
constexpr unsigned kRight = 1u << 1;
constexpr unsigned kMiddle = 1u << 2;

// This library's own module, found from an address inside it.
HINSTANCE ThisModule() {
  static const char anchor = 0;
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&anchor), &module);
  return module;
}

// The window class belongs to this copy of the library: two copies loaded at once (or one
// reloaded at another address) must not share a class whose procedure lives in the other. It is
// registered with the first window and removed after the last, because Windows keeps a DLL's
// classes after the DLL is gone.
struct WindowClass {
  wchar_t name[64] = {};
  int windows = 0;
};
WindowClass g_Class;

bool AcquireClass(WNDPROC procedure) {
  if (g_Class.windows++ > 0) return true;
  std::swprintf(g_Class.name, sizeof g_Class.name / sizeof g_Class.name[0], L"KromVeltoEditor%p",
                static_cast<void*>(ThisModule()));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = procedure;
  wc.hInstance = ThisModule();
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = g_Class.name;
  if (RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return true;
  g_Class.windows = 0;
  return false;
}

void ReleaseClass() {
  if (g_Class.windows > 0 && --g_Class.windows == 0) UnregisterClassW(g_Class.name, ThisModule());
}

MouseState StateOf(WPARAM keys) {
  MouseState m;
  m.Left = keys & MK_LBUTTON;
  m.Right = keys & MK_RBUTTON;
  m.Middle = keys & MK_MBUTTON;
  m.Shift = keys & MK_SHIFT;
  m.Ctrl = keys & MK_CONTROL;
  m.Alt = GetKeyState(VK_MENU) < 0;
  return m;
}

MouseState StateOfButton(unsigned button, WPARAM keys) {
  MouseState m = StateOf(keys);
  m.Left = m.Left || button == kLeft;
  m.Right = m.Right || button == kRight;
  m.Middle = m.Middle || button == kMiddle;
  return m;
}

EditorKey EditorKeyOf(WPARAM virtualKey) {
  switch (virtualKey) {
    case VK_UP: return EditorKey::kUp;
    case VK_DOWN: return EditorKey::kDown;
    case VK_LEFT: return EditorKey::kLeft;
    case VK_RIGHT: return EditorKey::kRight;
    case VK_HOME: return EditorKey::kHome;
    case VK_END: return EditorKey::kEnd;
    case VK_RETURN: return EditorKey::kReturn;
    case VK_ESCAPE: return EditorKey::kEscape;
    case VK_BACK: return EditorKey::kBackspace;
    case VK_DELETE: return EditorKey::kDelete;
    default: return EditorKey::kNone;
  }
}

// One character as UTF-8 into text (room for 4 bytes and the end); false for control
// characters, which the editing keys already carry.
bool Utf8Of(char32_t c, char* text) {
  if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) return false;
  if (c < 0x80) {
    text[0] = static_cast<char>(c);
  } else if (c < 0x800) {
    text[0] = static_cast<char>(0xC0 | (c >> 6));
    text[1] = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text[0] = static_cast<char>(0xE0 | (c >> 12));
    text[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text[2] = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text[0] = static_cast<char>(0xF0 | (c >> 18));
    text[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text[3] = static_cast<char>(0x80 | (c & 0x3F));
  }
  return true;
}

}  // namespace

bool OpenWebPageOnDesktop(const char* address) { return Win32Shell::OpenWebAddress(address); }

std::unique_ptr<EditorWindow> CreateEditorWindow(IGraphics& editor, void* parent) {
  return Win32EditorWindow::Create(editor, static_cast<HWND>(parent));
}

std::unique_ptr<Win32EditorWindow> Win32EditorWindow::Create(IGraphics& editor, HWND parent) {
  if (!parent || !IsWindow(parent)) return nullptr;
  std::unique_ptr<Win32EditorWindow> window(new Win32EditorWindow(editor));
  if (!window->Build(parent)) return nullptr;
  return window;
}

bool Win32EditorWindow::Build(HWND parent) {
  const int width = m_Editor.Width();
  const int height = m_Editor.Height();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, as the surface's rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  m_Dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!m_Dib || !bits) return false;
  m_DibPixels = static_cast<std::uint32_t*>(bits);
  m_DibDc = CreateCompatibleDC(nullptr);
  if (!m_DibDc) return false;
  m_PreviousBitmap = SelectObject(m_DibDc, m_Dib);
  CopyToDib(m_Editor.Bounds());

  if (!AcquireClass(&Win32EditorWindow::WindowProc)) return false;
  m_HoldsClass = true;
  m_Window = CreateWindowExW(0, g_Class.name, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, width, height,
                             parent, nullptr, ThisModule(), this);
  if (!m_Window) return false;
  SetTimer(m_Window, kRedrawTimer, static_cast<UINT>(m_Editor.TimerIntervalMs()), nullptr);
  return true;
}

Win32EditorWindow::~Win32EditorWindow() {
  m_ButtonsDown = 0;  // the editor ended its gesture before it closed the window
  // The host may have destroyed its window, and ours with it, already.
  if (m_Window) {
    KillTimer(m_Window, kRedrawTimer);
    DestroyWindow(m_Window);
  }
  if (m_HoldsClass) ReleaseClass();  // only now that no window of the class is left
  if (m_DibDc) {
    SelectObject(m_DibDc, m_PreviousBitmap);
    DeleteDC(m_DibDc);
  }
  if (m_Dib) DeleteObject(m_Dib);
}

// Every Windows host runs a message loop on its user-interface thread, which delivers this
// window's messages; an idle call has nothing left to fetch.
void Win32EditorWindow::PumpEvents() {}

void Win32EditorWindow::CopyToDib(const IntRect& area) {
  const LiceBitmap& surface = m_Editor.Surface();
  for (int y = area.Top; y < area.Bottom; ++y)
    std::memcpy(m_DibPixels + static_cast<std::ptrdiff_t>(y) * m_Editor.Width() + area.Left,
                surface.Row(y) + area.Left, static_cast<std::size_t>(area.Width()) * 4);
}

void Win32EditorWindow::Blit(HDC target, const IntRect& area) {
  BitBlt(target, area.Left, area.Top, area.Width(), area.Height(), m_DibDc, area.Left, area.Top, SRCCOPY);
}

// Keys the editor does not take are the host's (its transport, its shortcuts), except while a
// menu or an entry field of the editor holds the keyboard.
LRESULT Win32EditorWindow::PassKeyToHost(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_KeyboardTaken) return 0;
  if (HWND parent = GetParent(m_Window)) return SendMessageW(parent, message, wParam, lParam);
  return DefWindowProcW(m_Window, message, wParam, lParam);
}

void Win32EditorWindow::TakeKeyboardFocus() {
  if (!m_Window) return;
  m_KeyboardTaken = true;
  HWND before = GetFocus();
  if (before != m_Window) m_FocusBefore = before;
  SetFocus(m_Window);
}

void Win32EditorWindow::ReleaseKeyboardFocus() {
  m_KeyboardTaken = false;
  // Given back only if nobody else took it meanwhile.
  if (m_Window && GetFocus() == m_Window && m_FocusBefore && IsWindow(m_FocusBefore)) SetFocus(m_FocusBefore);
  m_FocusBefore = nullptr;
}

void Win32EditorWindow::ShowSurface(const IntRect& wanted) {
  const IntRect area = wanted.Intersect(m_Editor.Bounds());
  if (area.IsEmpty() || !m_Window) return;
  GdiFlush();  // GDI may still be reading the section
  CopyToDib(area);
  if (HDC dc = GetDC(m_Window)) {
    Blit(dc, area);
    ReleaseDC(m_Window, dc);
  }
}

LRESULT CALLBACK Win32EditorWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32EditorWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->m_Window = window;
  }
  auto* self = reinterpret_cast<Win32EditorWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // Destroyed with the host's window: nothing of ours may touch the handle again.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->m_Window = nullptr;
    self->m_ButtonsDown = 0;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

void Win32EditorWindow::ButtonDown(unsigned button, WPARAM wParam, LPARAM lParam, bool twice) {
  const int x = GET_X_LPARAM(lParam);
  const int y = GET_Y_LPARAM(lParam);
  if (m_ButtonsDown == 0) SetCapture(m_Window);
  m_ButtonsDown |= button;
  m_LastX = x;
  m_LastY = y;
  const MouseState mouse = StateOfButton(button, wParam);
  if (twice)
    m_Editor.OnMouseDoubleClick(x, y, mouse);
  else
    m_Editor.OnMouseDown(x, y, mouse);
}

void Win32EditorWindow::ButtonUp(unsigned button, WPARAM wParam, LPARAM lParam) {
  if (!(m_ButtonsDown & button)) return;
  m_ButtonsDown &= ~button;
  if (m_ButtonsDown != 0) return;
  const int x = GET_X_LPARAM(lParam);
  const int y = GET_Y_LPARAM(lParam);
  ReleaseCapture();  // sends WM_CAPTURECHANGED, which finds no button down
  m_Editor.OnMouseUp(x, y, StateOf(wParam));
}

// Capture taken away mid-drag (a dialog, a task switch, the window going): the editor ends the
// gesture where it was, and the release that may come later finds no button down.
void Win32EditorWindow::EndDrag() {
  if (m_ButtonsDown == 0) return;
  m_ButtonsDown = 0;
  if (m_Window && GetCapture() == m_Window) ReleaseCapture();  // its WM_CAPTURECHANGED finds no button down
  m_Editor.MouseCaptureLost();
}

LRESULT Win32EditorWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      if (HDC dc = BeginPaint(m_Window, &paint)) {
        const IntRect area =
            IntRect{paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, paint.rcPaint.bottom}.Intersect(
                m_Editor.Bounds());
        if (!area.IsEmpty()) {
          GdiFlush();
          CopyToDib(area);
          Blit(dc, area);
        }
        EndPaint(m_Window, &paint);
      }
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the paint covers everything
    case WM_TIMER:
      if (wParam != kRedrawTimer) break;
      // What a host's idle call does, for hosts that make none; then whatever changed since, so
      // a timer that fires a little early still redraws.
      m_Editor.Idle();
      if (m_Window) ShowSurface(m_Editor.Redraw());
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      ButtonDown(kLeft, wParam, lParam, message == WM_LBUTTONDBLCLK);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      ButtonDown(kRight, wParam, lParam, message == WM_RBUTTONDBLCLK);
      return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      ButtonDown(kMiddle, wParam, lParam, message == WM_MBUTTONDBLCLK);
      return 0;
    case WM_LBUTTONUP:
      ButtonUp(kLeft, wParam, lParam);
      return 0;
    case WM_RBUTTONUP:
      ButtonUp(kRight, wParam, lParam);
      return 0;
    case WM_MBUTTONUP:
      ButtonUp(kMiddle, wParam, lParam);
      return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != m_Window) EndDrag();
      return 0;
    case WM_CANCELMODE:
    case WM_DESTROY:
      // A modal window opens, or the host destroys its window (and ours with it) mid-drag.
      EndDrag();
      break;
    case WM_MOUSEMOVE: {
      const int x = GET_X_LPARAM(lParam);
      const int y = GET_Y_LPARAM(lParam);
      if (!m_TrackingLeave) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_Window, 0};
        m_TrackingLeave = TrackMouseEvent(&track) != 0;
      }
      if (m_ButtonsDown) {
        if (x == m_LastX && y == m_LastY) return 0;  // Windows repeats a move after a click
        m_LastX = x;
        m_LastY = y;
        m_Editor.OnMouseDrag(x, y, StateOf(wParam));
      } else {
        m_Editor.OnMouseMove(x, y, StateOf(wParam));
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      m_TrackingLeave = false;
      if (!m_ButtonsDown) m_Editor.OnMouseOut();
      return 0;
    case WM_MOUSEWHEEL: {
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};  // screen coordinates
      ScreenToClient(m_Window, &at);
      m_WheelRemainder += GET_WHEEL_DELTA_WPARAM(wParam);
      const int notches = m_WheelRemainder / WHEEL_DELTA;
      m_WheelRemainder -= notches * WHEEL_DELTA;
      if (notches != 0) m_Editor.OnMouseWheel(at.x, at.y, StateOf(GET_KEYSTATE_WPARAM(wParam)), notches);
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;
    case WM_KEYDOWN: {
      KeyStroke key;
      key.Key = EditorKeyOf(wParam);
      if (m_Editor.OnKeyDown(key)) return 0;
      return PassKeyToHost(message, wParam, lParam);
    }
    case WM_CHAR: {
      // Characters beyond the first plane come as two UTF-16 halves.
      const auto unit = static_cast<char32_t>(wParam & 0xFFFF);
      if (unit >= 0xD800 && unit < 0xDC00) {
        m_HighSurrogate = unit;
        return 0;
      }
      char32_t c = unit;
      if (unit >= 0xDC00 && unit < 0xE000)
        c = m_HighSurrogate ? 0x10000 + ((m_HighSurrogate - 0xD800) << 10) + (unit - 0xDC00) : 0xFFFD;
      m_HighSurrogate = 0;
      KeyStroke key;
      if (Utf8Of(c, key.Text) && m_Editor.OnKeyDown(key)) return 0;
      return PassKeyToHost(message, wParam, lParam);
    }
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return PassKeyToHost(message, wParam, lParam);
    default:
      break;
  }
  return DefWindowProcW(m_Window, message, wParam, lParam);
}
