/*
 * Hosts a plug-in editor under a real Win32 top-level window and drives it for tests. Open
 * registers the window class once per process and creates the parent with this as creation data;
 * Dispatch stores that pointer in the window's user data on WM_NCCREATE, so later messages count
 * keys on the right object. The input helpers find the editor as the parent's first child, post
 * mouse or key messages to it, and then call Sync, which pumps the thread's queue so those
 * messages are handled before the helper returns. Destroy clears the stored pointer before
 * destroying the window, so no later message reaches a destroyed object.
 */
#include "harness/Win32TestWindow.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace harness {

namespace {

constexpr const wchar_t* kClassName = L"KromVeltoTestHost";

HWND W(void* window) { return static_cast<HWND>(window); }

// Packs client coordinates into an lParam the way mouse messages carry them; the WORD casts keep
// negative values as 16-bit two's complement, so -1 becomes 0xFFFF.
LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

LRESULT CALLBACK HostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

bool RegisterHostClass() {
  // The function-local static makes the registration attempt run once; a failure is remembered,
  // and every later Open also fails.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = HostProcedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc) != 0;
  }();
  return registered;
}

LRESULT CALLBACK HostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return static_cast<LRESULT>(Win32TestWindow::Dispatch(window, message, wParam, lParam));
}

}  // namespace

std::intptr_t Win32TestWindow::Dispatch(void* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  // lpCreateParams is the this that Open passes to CreateWindowExW; messages that arrive before
  // WM_NCCREATE find null user data and are not counted.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32TestWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(W(window), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32TestWindow*>(GetWindowLongPtrW(W(window), GWLP_USERDATA));
  // Only messages addressed to the parent itself are counted here; keys posted to the child arrive
  // only if the child passes them on.
  if (self && (message == WM_KEYDOWN || message == WM_CHAR || message == WM_KEYUP)) ++self->m_KeysReceived;
  return DefWindowProcW(W(window), message, wParam, lParam);
}

Win32TestWindow::~Win32TestWindow() { Destroy(); }

bool Win32TestWindow::Open(int width, int height) {
  if (!RegisterHostClass()) return false;
  // AdjustWindowRectEx grows the rectangle by the frame and caption so that the client area is
  // width x height; with origin 0,0, right - left is the outer width.
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  HWND window = CreateWindowExW(0, kClassName, L"KromVelto test host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                GetModuleHandleW(nullptr), this);
  if (!window) return false;
  m_Window = window;
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  // Delivers the show and paint messages so the window is ready before a plug-in attaches to it.
  Sync();
  return true;
}

void Win32TestWindow::Destroy() {
  if (m_Window) {
    SetWindowLongPtrW(W(m_Window), GWLP_USERDATA, 0);
    DestroyWindow(W(m_Window));
  }
  m_Window = nullptr;
  // Delivers the messages left over from destroying the parent and its children.
  Sync();
}

void* Win32TestWindow::Child() const { return m_Window ? GetWindow(W(m_Window), GW_CHILD) : nullptr; }

int Win32TestWindow::ChildCount() const {
  int count = 0;
  // Walks the sibling chain from the first child until GetWindow returns null.
  for (HWND c = m_Window ? GetWindow(W(m_Window), GW_CHILD) : nullptr; c; c = GetWindow(c, GW_HWNDNEXT)) ++count;
  return count;
}

std::vector<uint32_t> Win32TestWindow::Capture(int left, int top, int width, int height) const {
  std::vector<uint32_t> pixels;
  HWND child = W(Child());
  if (!child || width <= 0 || height <= 0) return pixels;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so row 0 of the buffer is the top row of the
  // rectangle.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = CreateCompatibleDC(nullptr);
  HDC source = GetDC(child);
  // Each resource is obtained independently and released below only if it was obtained, so a
  // partial failure returns an empty result without leaking.
  if (dib && bits && memory && source) {
    HGDIOBJ previous = SelectObject(memory, dib);
    if (BitBlt(memory, 0, 0, width, height, source, left, top, SRCCOPY)) {
      // GDI may batch the blit, so it is flushed before the bits are read directly.
      GdiFlush();
      const auto* p = static_cast<const uint32_t*>(bits);
      pixels.assign(p, p + static_cast<std::size_t>(width) * height);
      // 32-bit BI_RGB pixels read as 0xXXRRGGBB on little-endian memory; the mask clears the
      // unused top byte.
      for (uint32_t& v : pixels) v &= 0xFFFFFFu;
    }
    SelectObject(memory, previous);
  }
  if (source) ReleaseDC(child, source);
  if (memory) DeleteDC(memory);
  if (dib) DeleteObject(dib);
  return pixels;
}

bool Win32TestWindow::Click(int x, int y, Button button, bool twice) const {
  HWND child = W(Child());
  if (!child) return false;
  const bool left = button == Button::Left;
  const WPARAM held = left ? MK_LBUTTON : MK_RBUTTON;
  const UINT down = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
  const UINT up = left ? WM_LBUTTONUP : WM_RBUTTONUP;
  // Posted, not sent: the messages queue in order, and Sync below delivers them.
  PostMessageW(child, down, held, At(x, y));
  PostMessageW(child, up, 0, At(x, y));
  if (twice) {
    // What Windows makes of a second press in time: the double-click message instead of a press.
    PostMessageW(child, left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK, held, At(x, y));
    PostMessageW(child, up, 0, At(x, y));
  }
  Sync();
  return true;
}

bool Win32TestWindow::Drag(int fromX, int fromY, int toX, int toY, int steps) const {
  // The release is posted only when Hold succeeded, and PostToChild then syncs once more.
  return Hold(fromX, fromY, toX, toY, steps) && PostToChild(WM_LBUTTONUP, 0, At(toX, toY));
}

bool Win32TestWindow::Hold(int fromX, int fromY, int toX, int toY, int steps) const {
  HWND child = W(Child());
  if (!child || steps < 1) return false;
  PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, At(fromX, fromY));
  for (int i = 1; i <= steps; ++i)
    PostMessageW(child, WM_MOUSEMOVE, MK_LBUTTON,
                 At(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps));
  Sync();
  return true;
}

void Win32TestWindow::TakeCapture() const {
  if (m_Window) SetCapture(W(m_Window));
  Sync();
}

bool Win32TestWindow::Wheel(int x, int y, int notches) const {
  HWND child = W(Child());
  if (!child) return false;
  POINT screen{x, y};
  // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages, hence the
  // conversion.
  ClientToScreen(child, &screen);
  // The delta sits in the high word as a signed short: -2 notches gives -240, stored as 0xFF10.
  PostMessageW(child, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(notches * WHEEL_DELTA))),
               At(screen.x, screen.y));
  Sync();
  return true;
}

bool Win32TestWindow::PostToChild(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) const {
  HWND child = W(Child());
  if (!child) return false;
  PostMessageW(child, message, wParam, lParam);
  Sync();
  return true;
}

void Win32TestWindow::FocusParent() const {
  if (m_Window) SetFocus(W(m_Window));
}

bool Win32TestWindow::ParentHasFocus() const { return m_Window && GetFocus() == W(m_Window); }

// Compares with the first child only, so focus held by a window nested deeper in the editor reads
// as false.
bool Win32TestWindow::ChildHasFocus() const { return Child() && GetFocus() == W(Child()); }

void Win32TestWindow::Sync() const {
  MSG message;
  // A null window takes messages for every window of this thread, and the loop runs until the
  // queue is empty, so messages posted while dispatching are handled too.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace harness
