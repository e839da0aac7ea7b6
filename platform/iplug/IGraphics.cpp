/*
 * The editor. It owns the control list, the drawing surface, the popups and the file chooser.
 * Mouse, wheel and key input go first to the popups, then to the control under the pointer, or to
 * the control a press captured. Bound edits reach the plug-in as begin/end pairs. Redraw gathers
 * dirty controls and the popups' dirty area into one rectangle and repaints it in list order,
 * later controls over earlier ones and popups over all. File questions go to the popups first and
 * to the file chooser when they decline.
 */
#include "platform/iplug/IGraphics.h"

#include <algorithm>
#include <cmath>

#include "platform/draw/TextRenderer.h"
#include "platform/iplug/BitmapCache.h"
#include "platform/iplug/IPlugBase.h"

// Sizes of zero or less become 1, and a frame rate outside 1..1000 becomes 25.
IGraphics::IGraphics(IPlugBase* plug, int width, int height, int fps)
    : m_Plug(plug),
      m_Width(width > 0 ? width : 1),
      m_Height(height > 0 ? height : 1),
      m_Fps(fps > 0 && fps <= 1000 ? fps : 25),
      m_Clip(Bounds()),
      m_Drawn(std::make_unique<DrawnPopups>(Bounds())),
      m_Popups(m_Drawn.get()),
      m_Files(CreateFileDialog()) {
  // Where the desktop has no file dialog, the path is typed into an entry field. A field of
  // the drawn popups that closed without an answer was cancelled; of other popups the editor
  // cannot tell.
  m_Files.SetEntryField(
      [this](IControl* receiver, const std::string& initialText) {
        // Without popups no field can be shown, and false lets the chooser answer "cancelled" at
        // once.
        if (!m_Popups) return false;
        ShowTextEntry(receiver, nullptr, PathEntryRect(), initialText.c_str());
        return true;
      },
      [this](const IControl* receiver) {
        // With popups other than the drawn ones, this always reports the field open, so the
        // question waits for an answer. With the drawn ones, it is open only while their entry
        // still belongs to receiver.
        return m_Popups != m_Drawn.get() || m_Drawn->Entry().Control() == receiver;
      });
}

// Nothing open may answer a control that is about to go.
IGraphics::~IGraphics() {
  // The chooser is ended without answering before the drawn popups are cancelled, so no callback
  // reaches a control.
  m_Files.Cancel(false);
  m_Drawn->CancelAll();
}

LiceBitmap& IGraphics::Surface() {
  // Created on first use at the editor's size.
  if (m_Surface.IsEmpty()) m_Surface.Resize(m_Width, m_Height, MakePixel(255, 0, 0, 0));
  return m_Surface;
}

int IGraphics::AddControl(IControl* control) {
  if (!control) return -1;
  control->AttachGraphics(this);
  const int index = m_Controls.Add(control);
  // Records the full count so Adopt does nothing until the list grows some other way.
  m_Adopted = m_Controls.GetSize();
  return index;
}

void IGraphics::Adopt() {
  // Controls inserted straight into the list (the background) learn their editor here.
  if (m_Adopted == m_Controls.GetSize()) return;
  // Re-attaches every control, since only the count shows that something was inserted.
  for (int i = 0; i < m_Controls.GetSize(); ++i) m_Controls.Get(i)->AttachGraphics(this);
  m_Adopted = m_Controls.GetSize();
}

BitmapStrip IGraphics::LoadBitmapStrip(int resourceNumber, const char*, int frames) {
  BitmapStrip strip;
  // At least one frame. A resource not in the cache leaves the strip without a bitmap and with its
  // default sizes.
  strip.Frames = frames > 0 ? frames : 1;
  strip.Bitmap = BitmapCache::Instance().Find(resourceNumber);
  if (strip.Bitmap) {
    strip.Width = strip.Bitmap->Width();
    strip.Height = strip.Bitmap->Height();
  }
  return strip;
}

void IGraphics::SetParameterFromPlug(int index, double normalised) {
  if (std::isnan(normalised)) return;
  for (int i = 0; i < m_Controls.GetSize(); ++i) {
    IControl* c = m_Controls.Get(i);
    // One control may follow the same index as both its main and an auxiliary parameter; both are
    // updated.
    if (c->ParamIdx() == index) c->ValueFromEngine(normalised);
    for (int a = 0; a < c->NAuxParams(); ++a)
      if (c->AuxParamIdx(a) == index) c->AuxValueFromEngine(a, normalised);
  }
}

void IGraphics::SetParametersFromPlug(const PluginParameter* params, int count) {
  // Each control takes only values of its own, so visiting the controls once in their order
  // leaves them as a visit per parameter would.
  auto normalisedOf = [&](int index, double* out) {
    // Indices outside the array, such as -1 for an unbound control, and NaN values skip that
    // control.
    if (index < 0 || index >= count) return false;
    *out = params[index].GetNormalized();
    return !std::isnan(*out);
  };
  double v = 0.0;
  for (int i = 0; i < m_Controls.GetSize(); ++i) {
    IControl* c = m_Controls.Get(i);
    if (normalisedOf(c->ParamIdx(), &v)) c->ValueFromEngine(v);
    for (int a = 0; a < c->NAuxParams(); ++a)
      if (normalisedOf(c->AuxParamIdx(a), &v)) c->AuxValueFromEngine(a, v);
  }
}

void IGraphics::ShowParamValue(int index, double value) {
  const PluginParameter* p = m_Plug ? static_cast<const IPlugBase*>(m_Plug)->GetParam(index) : nullptr;
  if (!p || std::isnan(value)) return;
  const double span = p->Max() - p->Min();
  // The inverse of the caption mapping. Example: Min 0, Max 10, shape 2, value 2.5 gives n = 0.25
  // and sends pow(0.25, 0.5) = 0.5. A span of zero or less gives 0.
  double n = span > 0.0 ? (value - p->Min()) / span : 0.0;
  n = n < 0.0 ? 0.0 : (n > 1.0 ? 1.0 : n);
  const double shape = p->Shape() > 0.0 ? p->Shape() : 1.0;
  SetParameterFromPlug(index, shape == 1.0 ? n : std::pow(n, 1.0 / shape));
}

void IGraphics::PaintBitmap(const BitmapStrip& bitmap, const IntRect& dest, int frame, const BlendMode* blend) {
  const LiceBitmap* pixels = bitmap.IsValid() ? bitmap.Bitmap->Pixels() : nullptr;
  // An invalid strip or one without pixels draws nothing.
  if (!pixels) return;
  // m_Clip keeps drawing inside the area being painted.
  LiceBlit(Surface(), *pixels, dest.Left, dest.Top, bitmap.FrameRect(frame), blend ? *blend : BlendMode{},
           &m_Clip);
}

void IGraphics::PaintFilledRect(const ArgbColor& colour, const IntRect& rect, const BlendMode* blend) {
  LiceFillRect(Surface(), rect, colour.ToPixel(), blend ? *blend : BlendMode{}, &m_Clip);
}

void IGraphics::PaintFilledTriangle(const ArgbColor& colour, int x1, int y1, int x2, int y2, int x3, int y3,
                                    const BlendMode* blend) {
  LiceFillTriangle(Surface(), x1, y1, x2, y2, x3, y3, colour.ToPixel(), blend ? *blend : BlendMode{}, &m_Clip);
}

bool IGraphics::PaintText(const TextStyle& style, const char* text, const IntRect& rect) {
  // Null or empty text draws nothing and answers false.
  if (!text || !*text) return false;
  return TextRenderer::Render(Surface(), text, style, rect, &m_Clip);
}

// Only raises a flag; the next Redraw paints the whole editor.
void IGraphics::SetAllControlsDirty() { m_FullRedraw.store(true, std::memory_order_release); }

IntRect IGraphics::Redraw(std::chrono::steady_clock::time_point now) {
  Adopt();
  if (m_Plug) m_Plug->EditorWillRedraw();
  // A tool-tip shows once the pointer has rested for kTooltipDelay inside the editor with no
  // control captured. OnMouseOut sets the position to -1, which stops it.
  if (m_Tooltips && m_TooltipX >= 0 && m_Captured < 0 && now - m_LastPointerMove >= kTooltipDelay)
    m_Drawn->ShowTooltip(TooltipAt(m_TooltipX, m_TooltipY), m_TooltipX, m_TooltipY);
  IntRect area = m_Drawn->TakeDirtyArea();
  const bool full = m_FullRedraw.exchange(false, std::memory_order_acq_rel);
  for (int i = 0; i < m_Controls.GetSize(); ++i) {
    IControl* c = m_Controls.Get(i);
    // TakeDirty clears each flag, so a mark leads to one paint only.
    if (c->TakeDirty()) area = area.Union(c->PaintBounds());
  }
  // A full redraw replaces whatever area was gathered.
  if (full) area = Bounds();
  area = area.Intersect(Bounds());
  if (!area.IsEmpty()) PaintArea(area);
  return area;
}

void IGraphics::PaintArea(const IntRect& area) {
  Adopt();
  // The clip narrows drawing while painting and is reset to the full bounds afterwards, so later
  // drawing outside Redraw is not held to the last area.
  m_Clip = area.Intersect(Bounds());
  if (m_Clip.IsEmpty()) return;
  for (int i = 0; i < m_Controls.GetSize(); ++i) {
    IControl* c = m_Controls.Get(i);
    // Painted in list order, so later controls cover earlier ones; popups are painted last, over
    // everything.
    if (!c->IsHidden() && c->PaintBounds().Intersects(m_Clip)) c->Paint(this);
  }
  m_Drawn->Paint(Surface(), m_Clip);
  m_Clip = Bounds();
}

int IGraphics::ControlIndexAt(int x, int y) const {
  // Searched from the end, so the topmost control wins. Hidden, greyed and mouse-ignoring controls
  // let the pointer through to those beneath. Hits are tested against the target rectangle, not
  // the painted one.
  for (int i = m_Controls.GetSize() - 1; i >= 0; --i) {
    const IControl* c = m_Controls.Get(i);
    if (c->IsHidden() || c->IsGrayed() || !c->WantsMouse()) continue;
    if (c->GetTargetRect().Contains(x, y)) return i;
  }
  return -1;
}

void IGraphics::OnMouseDown(int x, int y, const MouseState& mouse) { Press(x, y, mouse, false); }

void IGraphics::OnMouseDoubleClick(int x, int y, const MouseState& mouse) { Press(x, y, mouse, true); }

void IGraphics::Press(int x, int y, const MouseState& mouse, bool twice) {
  Adopt();
  m_Drawn->HideTooltip();
  // A press the popups take never reaches a control.
  if (m_Drawn->MouseDown(x, y, mouse)) return;
  // One gesture at a time: a press with another button ends the one in progress, so no control
  // stays pressed and no edit stays open.
  if (m_Captured >= 0) EndGesture(m_LastX, m_LastY, MouseState{});
  m_Captured = ControlIndexAt(x, y);
  m_LastX = x;
  m_LastY = y;
  IControl* c = Captured();
  if (!c) return;
  // The edit begins before the control hears the press; EndGesture ends every open edit.
  if (c->ParamIdx() >= 0 && m_Plug) m_Plug->BeginEditFromEditor(c->ParamIdx());
  MouseState m = mouse;
  if (twice)
    c->MouseDoubleClicked(x, y, &m);
  else
    c->MousePressed(x, y, &m);
}

void IGraphics::OnMouseUp(int x, int y, const MouseState& mouse) { EndGesture(x, y, mouse); }

void IGraphics::MouseCaptureLost() { EndGesture(m_LastX, m_LastY, MouseState{}); }

void IGraphics::EndGesture(int x, int y, const MouseState& mouse) {
  IControl* c = Captured();
  // Cleared before the release is delivered. EndEditsFromEditor runs even when nothing was
  // captured.
  m_Captured = -1;
  if (c) {
    MouseState m = mouse;
    c->MouseReleased(x, y, &m);
  }
  if (m_Plug) m_Plug->EndEditsFromEditor();
}

void IGraphics::OnMouseDrag(int x, int y, const MouseState& mouse) {
  // While a popup is open the pointer moves over it; the control that opened it only learns of
  // the release.
  if (m_Drawn->MouseMoved(x, y)) {
    // The last position is kept up to date while popups take the drag, so the next control delta
    // does not jump.
    m_LastX = x;
    m_LastY = y;
    return;
  }
  IControl* c = Captured();
  if (!c) return;
  // Deltas are measured from the previous event, not from the press.
  const int dx = x - m_LastX;
  const int dy = y - m_LastY;
  m_LastX = x;
  m_LastY = y;
  MouseState m = mouse;
  c->MouseDragged(x, y, dx, dy, &m);
}

void IGraphics::OnMouseMove(int x, int y, const MouseState& mouse) {
  // The tool-tip delay restarts only when the pointer actually moved.
  if (x != m_TooltipX || y != m_TooltipY) {
    m_LastPointerMove = std::chrono::steady_clock::now();
    m_Drawn->HideTooltip();
  }
  m_TooltipX = x;
  m_TooltipY = y;
  if (m_Drawn->MouseMoved(x, y)) return;
  // Hover tracking is off unless enabled; EnableTooltips turns it on.
  if (!m_MouseOverTracking) return;
  const int index = ControlIndexAt(x, y);
  if (index != m_Hovered) {
    if (IControl* old = m_Controls.Get(m_Hovered)) old->MouseOut();
    m_Hovered = index;
  }
  if (IControl* c = m_Controls.Get(index)) {
    MouseState m = mouse;
    c->MouseOver(x, y, &m);
  }
}

void IGraphics::OnMouseOut() {
  m_Drawn->HideTooltip();
  if (IControl* old = m_Controls.Get(m_Hovered)) old->MouseOut();
  m_Hovered = -1;
  m_TooltipX = -1;
  m_TooltipY = -1;
}

void IGraphics::OnMouseWheel(int x, int y, const MouseState& mouse, int notches) {
  Adopt();
  m_Drawn->HideTooltip();
  // While a popup takes input, the wheel does nothing.
  if (m_Drawn->TakesInput()) return;
  IControl* c = m_Controls.Get(ControlIndexAt(x, y));
  // A zero turn opens no edit.
  if (!c || notches == 0) return;
  const bool bound = c->ParamIdx() >= 0 && m_Plug;
  // Each wheel event is a complete edit of its own, begun and ended around the turn.
  if (bound) m_Plug->BeginEditFromEditor(c->ParamIdx());
  MouseState m = mouse;
  c->WheelTurned(x, y, &m, notches);
  if (bound) m_Plug->EndEditFromEditor(c->ParamIdx());
}

bool IGraphics::OnKeyDown(const KeyStroke& key) {
  m_Drawn->HideTooltip();
  return m_Drawn->KeyDown(key);
}

void IGraphics::EnableTooltips(bool enable) {
  m_Tooltips = enable;
  if (enable) m_MouseOverTracking = true;
}

const char* IGraphics::TooltipAt(int x, int y) const {
  for (int i = m_Controls.GetSize() - 1; i >= 0; --i) {
    const IControl* c = m_Controls.Get(i);
    if (c->IsHidden() || !c->GetTargetRect().Contains(x, y)) continue;
    if (!c->Tooltip().IsEmpty()) return c->Tooltip().Get();
  }
  return nullptr;
}

void IGraphics::ShowContextMenu(std::unique_ptr<ContextMenu> menu, const IntRect& rect,
                                EditorPopups::MenuChoice chosen) {
  if (!menu || !m_Popups) return;
  // The item count is read before the menu is moved away. Only positions 0..items-1 reach chosen,
  // so a dismissed menu reports nothing.
  menu->SetChosenIndex(-1);
  // Only a real item reaches the caller.
  const int items = menu->NItems();
  m_Popups->ShowContextMenu(std::move(menu), rect, [items, chosen = std::move(chosen)](int position) {
    if (position >= 0 && position < items && chosen) chosen(position);
  });
}

void IGraphics::ShowTextEntry(IControl* control, const TextStyle* style, const IntRect& rect,
                              const char* initialText, int) {
  if (!control || !m_Popups) return;
  // A null style falls back to the control's own, and the field's maximum length comes from the
  // control.
  m_Popups->ShowTextEntry(control, style ? *style : control->GetTextStyle(), rect, initialText ? initialText : "",
                          control->TextEntryLength());
}

void IGraphics::AskForFile(int action, const char* directory, const char* extensions,
                           EditorPopups::FileChoice chosen) {
  // Without a callback nothing is asked; null strings are passed on as empty.
  if (!chosen) return;
  if (!directory) directory = "";
  if (!extensions) extensions = "";
  // The popups get the first chance, and the file chooser handles the question only when they
  // decline.
  if (m_Popups && m_Popups->AskForFile(action, directory, extensions, chosen)) return;
  m_Files.Ask(action, directory, extensions, std::move(chosen));
}

IntRect IGraphics::PathEntryRect() const {
  // The field is centred and a third of the way down. An editor 800 wide and 600 high puts a field
  // of width w at left (800 − w) / 2 and top 200. An editor narrower than kPathEntryWidth gives
  // the field its full width.
  const int width = std::min(m_Width, kPathEntryWidth);
  const int left = (m_Width - width) / 2;
  const int top = m_Height / 3;
  return IntRect{left, top, left + width, top + kPathEntryHeight};
}

bool IGraphics::OpenWebPage(const char* address, const char*, const char*, const char*) {
  // A null or empty address, or no popups, opens nothing and answers false.
  if (!address || !*address || !m_Popups) return false;
  return m_Popups->OpenWebPage(address);
}

// Always false; opening a window is not done here.
bool IGraphics::OpenWindow(void*) { return false; }
