// The framework's editor: the list of controls (an index is a control's position, stable once
// added; the list's order is the drawing order), the bitmaps it loads, the drawing surface, the
// redraw cycle, mouse dispatch, tool-tips and the desktop services controls ask for. It draws
// into its own surface whether or not a window shows it, so tests and tools use it headless;
// IGraphicsWin adds the window. The plug-in owns it once attached and deletes it, with every
// control, before its own members.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>

#include "platform/draw/DrawTypes.h"
#include "platform/draw/LiceBitmap.h"
#include "platform/iplug/BitmapStrip.h"
#include "platform/iplug/ContextMenu.h"
#include "platform/iplug/DrawnPopups.h"
#include "platform/iplug/EditorPopups.h"
#include "platform/iplug/FileChooser.h"
#include "platform/iplug/HeapString.h"
#include "platform/iplug/IControl.h"
#include "platform/iplug/KeyStroke.h"
#include "platform/iplug/MouseState.h"
#include "platform/iplug/PointerList.h"

class IPlugBase;
class PluginParameter;

class IGraphics {
 public:
  IGraphics(IPlugBase* plug, int width, int height, int fps = 25);
  // Compatibility form without a plug-in (no parameters reach the controls).
  IGraphics(int width, int height) : IGraphics(nullptr, width, height) {}
  virtual ~IGraphics();
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  int Width() const { return m_Width; }
  int Height() const { return m_Height; }
  int FPS() const { return m_Fps; }
  int TimerIntervalMs() const { return 1000 / m_Fps; }
  IPlugBase* GetPlug() const { return m_Plug; }
  IntRect Bounds() const { return IntRect{0, 0, m_Width, m_Height}; }

  // ---- Controls. The editor owns every control it holds.
  int AddControl(IControl* control);
  PointerList<IControl>& GetControls() { return m_Controls; }
  int NControls() const { return m_Controls.GetSize(); }
  IControl* GetControl(int index) const { return m_Controls.Get(index); }

  // ---- Bitmaps, from the process-wide cache by resource number. An invalid strip (no bitmap)
  // when the library does not carry the resource.
  BitmapStrip LoadBitmapStrip(int resourceNumber, const char* fileName, int frames = 1);

  // ---- Parameters. A parameter changed outside the editor (host, program change, engine):
  // every control bound to it follows, nothing is sent back. Any thread.
  virtual void SetParameterFromPlug(int index, double normalised);
  // The same for parameters 0 to count - 1 at once, in one pass over the controls.
  void SetParametersFromPlug(const PluginParameter* params, int count);
  // The same with the parameter's own (not normalised) value.
  void ShowParamValue(int index, double value);

  // ---- Painting, on the user-interface thread. Controls draw through these, clipped to the
  // area being repainted.
  // Made on first use: an instance whose editor is never drawn (a host scanning, a track
  // without its window open) carries no surface.
  LiceBitmap& Surface();
  LiceBitmap* GetDrawBitmap() { return &Surface(); }
  const IntRect* DrawClip() const { return &m_Clip; }
  void PaintBitmap(const BitmapStrip& bitmap, const IntRect& dest, int frame, const BlendMode* blend = nullptr);
  void PaintFilledRect(const ArgbColor& colour, const IntRect& rect, const BlendMode* blend = nullptr);
  void PaintFilledTriangle(const ArgbColor& colour, int x1, int y1, int x2, int y2, int x3, int y3,
                           const BlendMode* blend = nullptr);
  bool PaintText(const TextStyle& style, const char* text, const IntRect& rect);

  // The next redraw repaints the whole window (a page switch). Any thread.
  void SetAllControlsDirty();
  // Repaints the union of the areas of every control marked for redraw, in list order, with the
  // popups over them, and answers that area (empty when nothing was marked). now decides whether
  // the pointer has rested long enough for a tool-tip.
  IntRect Redraw(std::chrono::steady_clock::time_point now);
  IntRect Redraw() { return Redraw(std::chrono::steady_clock::now()); }
  // Repaints an area from scratch: every visible control that touches it, in list order.
  void PaintArea(const IntRect& area);

  // ---- Mouse, from the window (or a test). Positions in editor pixels.
  void OnMouseDown(int x, int y, const MouseState& mouse);
  void OnMouseUp(int x, int y, const MouseState& mouse);
  void OnMouseDrag(int x, int y, const MouseState& mouse);
  void OnMouseDoubleClick(int x, int y, const MouseState& mouse);
  // The pointer moved with no button down.
  void OnMouseMove(int x, int y, const MouseState& mouse);
  void OnMouseWheel(int x, int y, const MouseState& mouse, int notches);
  void OnMouseOut();
  // A key went down. Open menus and entry fields take keys; the answer tells the window whether
  // the editor used it (a key it did not use may go on to the host).
  bool OnKeyDown(const KeyStroke& key);
  // The topmost control at a point that takes the mouse, or -1.
  int ControlIndexAt(int x, int y) const;
  int CapturedControl() const { return m_Captured; }
  // The gesture in progress ends without its release: the window lost the mouse (another
  // window took it), closed or went. The pressed control is released where the pointer last
  // was, every edit the editor began ends, and a release that comes later changes nothing.
  void MouseCaptureLost();

  // ---- Tool-tips. Turning them on also turns on mouse-over tracking. A tool-tip box appears
  // once the pointer has rested kTooltipDelay over a control with one, and goes when it moves.
  static constexpr std::chrono::milliseconds kTooltipDelay{500};
  void EnableTooltips(bool enable);
  bool TooltipsEnabled() const { return m_Tooltips; }
  // The tool-tip of the topmost visible control at a point with one, or null.
  const char* TooltipAt(int x, int y) const;

  // ---- Desktop services: the editor's own drawn popups, unless a test installs others (not
  // owned; null: menus and dialogs choose nothing and web pages do not open).
  void SetPopups(EditorPopups* popups) { m_Popups = popups; }
  EditorPopups* GetPopups() const { return m_Popups; }
  DrawnPopups& Drawn() { return *m_Drawn; }
  // Opens the menu (the editor keeps it until it closes) and returns at once; chosen is called
  // later with the chosen item's position, and not at all when the menu is dismissed.
  void ShowContextMenu(std::unique_ptr<ContextMenu> menu, const IntRect& rect, EditorPopups::MenuChoice chosen);
  // Opens an entry field and returns at once; an accepted text arrives later through
  // control->TextEntered; style null means the control's own.
  void ShowTextEntry(IControl* control, const TextStyle* style, const IntRect& rect, const char* initialText,
                     int paramIdx = -1);
  // Asks for a file to open (action 0) or save (1) and returns at once; chosen hears the path
  // later (empty on cancel), from PollFileDialog, or at once when nothing can ask. The
  // installed EditorPopups may take the question; otherwise the desktop's dialog answers.
  void AskForFile(int action, const char* directory, const char* extensions, EditorPopups::FileChoice chosen);
  // Hands over a file dialog's answer once it has come; the window's idle calls it.
  void PollFileDialog() { m_Files.Poll(); }
  // Ends an open file dialog; the one who asked hears "cancelled".
  void EndFileDialog() { m_Files.Cancel(true); }
  FileChooser& Files() { return m_Files; }
  bool OpenWebPage(const char* address, const char* title = nullptr, const char* confirmText = nullptr,
                   const char* errorText = nullptr);

  // ---- The window. The base has none; IGraphicsWin opens one inside the host's.
  virtual bool OpenWindow(void* parent);
  // Ends the gesture in progress, as no release can come once the window is closed.
  virtual void CloseWindow() { MouseCaptureLost(); }
  virtual bool WindowIsOpen() const { return false; }
  // The host's idle call: window events and, every TimerIntervalMs, a redraw.
  virtual void Idle() {}

 private:
  static constexpr int kPathEntryWidth = 600;  // pixels
  static constexpr int kPathEntryHeight = 24;
  void Adopt();
  // Where the entry field for a typed path opens: a wide strip across the window.
  IntRect PathEntryRect() const;
  IControl* Captured() const { return m_Controls.Get(m_Captured); }
  void Press(int x, int y, const MouseState& mouse, bool twice);
  // Releases the pressed control, if any, and ends every edit the editor began.
  void EndGesture(int x, int y, const MouseState& mouse);

  IPlugBase* m_Plug;
  int m_Width;
  int m_Height;
  int m_Fps;
  PointerList<IControl> m_Controls;
  int m_Adopted = 0;  // controls told about this editor so far
  LiceBitmap m_Surface;
  IntRect m_Clip;
  std::atomic<bool> m_FullRedraw{true};
  int m_Captured = -1;
  int m_Hovered = -1;
  int m_LastX = 0;
  int m_LastY = 0;
  int m_TooltipX = -1;
  int m_TooltipY = -1;
  bool m_Tooltips = false;
  bool m_MouseOverTracking = false;
  std::chrono::steady_clock::time_point m_LastPointerMove{};
  std::unique_ptr<DrawnPopups> m_Drawn;
  EditorPopups* m_Popups = nullptr;
  // After the controls: it goes first, so no answer can reach a control that is gone.
  FileChooser m_Files;
};
