// The editor with its window: opened inside the host's window on the host's request, redrawn
// from the host's idle calls every 1000 / fps milliseconds, closed (window and timer gone) on
// the host's request or before the editor is deleted. The controls outlive the window, so
// reopening shows them as they are.
#pragma once

#include <chrono>
#include <memory>

#include "platform/iplug/EditorWindow.h"
#include "platform/iplug/IGraphics.h"

class IGraphicsWin : public IGraphics {
 public:
  IGraphicsWin(IPlugBase* plug, int width, int height, int fps = 25);
  ~IGraphicsWin() override;

  // Closes a window already open, then opens one in parent; false when none can be made.
  bool OpenWindow(void* parent) override;
  void CloseWindow() override;
  bool WindowIsOpen() const override { return m_Window != nullptr; }
  void Idle() override;
  // Redraws now and shows what changed, whatever the timer says.
  void RedrawNow();
  EditorWindow* Window() const { return m_Window.get(); }
  int OpenCount() const { return m_OpenCount; }

 private:
  std::unique_ptr<EditorWindow> m_Window;
  std::chrono::steady_clock::time_point m_LastRedraw{};
  bool m_TimerRunning = false;
  bool m_ShowAll = false;
  bool m_KeyboardTaken = false;
  int m_OpenCount = 0;
};
