#include "platform/iplug/IGraphicsWin.h"

IGraphicsWin::IGraphicsWin(IPlugBase* plug, int width, int height, int fps) : IGraphics(plug, width, height, fps) {}

IGraphicsWin::~IGraphicsWin() { CloseWindow(); }

bool IGraphicsWin::OpenWindow(void* parent) {
  CloseWindow();
  m_Window = CreateEditorWindow(*this, parent);
  if (!m_Window) return false;
  ++m_OpenCount;
  // The surface outlives the window: the first redraw shows all of it, then only what changed.
  m_ShowAll = true;
  m_TimerRunning = true;
  m_LastRedraw = std::chrono::steady_clock::now() - std::chrono::milliseconds(TimerIntervalMs());
  return true;
}

void IGraphicsWin::CloseWindow() {
  IGraphics::CloseWindow();
  // A menu or a dialog left open would answer into a window that is gone.
  Drawn().CancelAll();
  EndFileDialog();
  m_KeyboardTaken = false;
  m_TimerRunning = false;
  m_Window.reset();
}

void IGraphicsWin::Idle() {
  if (!m_Window) return;
  m_Window->PumpEvents();
  PollFileDialog();
  // A click may have closed the window from inside (the host's close on a key, say).
  if (!m_Window || !m_TimerRunning) return;
  // An open menu or entry field wants the keys the host's window would otherwise get.
  const bool wantsKeys = Drawn().TakesInput();
  if (wantsKeys && !m_KeyboardTaken) m_Window->TakeKeyboardFocus();
  if (!wantsKeys && m_KeyboardTaken) m_Window->ReleaseKeyboardFocus();
  m_KeyboardTaken = wantsKeys;
  const auto now = std::chrono::steady_clock::now();
  if (now - m_LastRedraw < std::chrono::milliseconds(TimerIntervalMs())) return;
  m_LastRedraw = now;
  RedrawNow();
}

void IGraphicsWin::RedrawNow() {
  const IntRect area = Redraw();
  if (!m_Window) return;
  if (m_ShowAll)
    m_Window->ShowSurface(Bounds());
  else if (!area.IsEmpty())
    m_Window->ShowSurface(area);
  m_ShowAll = false;
}
