// The base of every editor control: a rectangle (right and bottom exclusive), an optional bound
// parameter with its normalised value, a blend, hidden and greyed flags, a tool-tip, a text style
// and the mouse, wheel, text-entry and paint operations the editor calls on the user-interface
// thread. Values and the redraw flag are atomic: the host thread moves bound controls and the
// audio thread marks controls for redraw while the editor paints.
#pragma once

#include <atomic>
#include <vector>

#include "platform/draw/DrawTypes.h"
#include "platform/iplug/HeapString.h"
#include "platform/iplug/MouseState.h"

class IGraphics;
class IPlugBase;

class IControl {
 public:
  IControl(IPlugBase* plug, const IntRect& rect, int paramIdx = -1, const BlendMode& blend = BlendMode{});
  virtual ~IControl();
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // ---- Mouse and keyboard, from the editor. A press on a bound control begins a host edit and
  // its release ends it; drags reach the pressed control even outside its rectangle, with dx, dy
  // the pointer's movement since the previous event. A gesture cut short (the window lost the
  // mouse or closed) still ends with a release, with no button down, where the pointer last was.
  virtual void MousePressed(int x, int y, MouseState* mouse);
  virtual void MouseReleased(int x, int y, MouseState* mouse);
  virtual void MouseDragged(int x, int y, int dx, int dy, MouseState* mouse);
  // A second press in quick succession; by default a plain press.
  virtual void MouseDoubleClicked(int x, int y, MouseState* mouse);
  virtual void MouseOver(int x, int y, MouseState* mouse);
  virtual void MouseOut();
  // notches: whole wheel steps, positive for a forward turn.
  virtual void WheelTurned(int x, int y, MouseState* mouse, int notches);
  virtual void TextEntered(const char* text);
  // Draws the control onto the editor's surface; false when it drew nothing.
  virtual bool Paint(IGraphics* graphics);

  // Whether the mouse stops at this control. Plain bitmaps and texts without a parameter let it
  // through to what lies beneath; classes that handle the mouse answer true.
  virtual bool WantsMouse() const { return true; }
  // The area the last paint covered; larger than the rectangle for a text that runs over it.
  virtual IntRect PaintBounds() const { return m_Rect; }

  // ---- Value, normalised 0..1.
  double GetValue() const { return m_Value.load(std::memory_order_relaxed); }
  // Stores the value clamped to 0..1 (NaN ignored) without telling anyone.
  void SetValue(double normalised);
  // The engine or the host changed the bound parameter: follow it, tell nobody.
  virtual void ValueFromEngine(double normalised);
  virtual void AuxValueFromEngine(int auxIndex, double normalised);
  // Marks the control for redraw (lock-free; any thread may call it with false). With
  // pushToPlug, a bound control also sends its value to the plug-in as an edit from the editor.
  void MarkChanged(bool pushToPlug = false);
  bool IsDirty() const { return m_Dirty.load(std::memory_order_acquire); }
  // Answers the redraw flag and clears it.
  bool TakeDirty() { return m_Dirty.exchange(false, std::memory_order_acq_rel); }

  // ---- Visibility. A hidden control is neither painted nor reached by the mouse or tool-tips;
  // a greyed one is painted at a quarter of its weight and the mouse passes it by.
  void SetHidden(bool hidden);
  bool IsHidden() const { return m_Hidden.load(std::memory_order_relaxed); }
  void SetGrayed(bool grayed);
  bool IsGrayed() const { return m_Grayed.load(std::memory_order_relaxed); }

  // ---- Auxiliary parameters: other parameters whose engine values this control follows.
  void AddAuxParam(int paramIdx);
  int NAuxParams() const { return static_cast<int>(m_AuxParams.size()); }
  int AuxParamIdx(int auxIndex) const;
  double AuxValue(int auxIndex) const;

  const IntRect& GetRect() const { return m_Rect; }
  void SetRect(const IntRect& rect) { m_Rect = rect; m_TargetRect = rect; }
  const IntRect& GetTargetRect() const { return m_TargetRect; }
  void SetTargetRect(const IntRect& rect) { m_TargetRect = rect; }
  int ParamIdx() const { return m_ParamIdx; }
  IPlugBase* GetPlug() const { return m_Plug; }
  // The editor the control was added to; null before that.
  IGraphics* GetGUI() const { return m_Graphics; }
  void AttachGraphics(IGraphics* graphics) { m_Graphics = graphics; }
  const BlendMode& GetBlend() const { return m_Blend; }
  // The blend to paint with: the control's own, at a quarter of its weight while greyed.
  BlendMode PaintBlend() const;

  HeapString& Tooltip() { return m_Tooltip; }
  const HeapString& Tooltip() const { return m_Tooltip; }
  void SetTooltip(const char* text) { m_Tooltip.Set(text); }

  TextStyle& GetTextStyle() { return m_TextStyle; }
  const TextStyle& GetTextStyle() const { return m_TextStyle; }
  void SetTextStyle(const TextStyle& style) { m_TextStyle = style; }
  // The longest text an entry field opened for this control accepts.
  int TextEntryLength() const { return m_TextEntryLength; }
  void SetTextEntryLength(int length) { m_TextEntryLength = length; }

  static constexpr double kGreyedWeight = 0.25;

 protected:
  IPlugBase* m_Plug = nullptr;
  IGraphics* m_Graphics = nullptr;
  IntRect m_Rect;
  IntRect m_TargetRect;
  int m_ParamIdx = -1;
  BlendMode m_Blend;
  TextStyle m_TextStyle;
  int m_TextEntryLength = 255;
  HeapString m_Tooltip;

 private:
  struct AuxParam {
    int ParamIdx = -1;
    std::atomic<double> Value{0.0};
  };
  std::atomic<double> m_Value{0.0};
  std::atomic<bool> m_Dirty{true};
  std::atomic<bool> m_Hidden{false};
  std::atomic<bool> m_Grayed{false};
  std::vector<AuxParam*> m_AuxParams;
};
