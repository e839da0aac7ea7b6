/*
 * Implements the editor's popups by drawing them itself. Each Show first cancels everything, so at
 * most one menu or entry field is open. While one is open, the mouse and key handlers send input
 * to it and report it as taken. Every change adds its area to a dirty rectangle, which the editor
 * collects with TakeDirtyArea and repaints through Paint. Paint draws the entry field, then the
 * menu, then the tooltip on top.
 */
#include "platform/iplug/DrawnPopups.h"

#include <algorithm>
#include <string>

#include "platform/draw/TextRenderer.h"
#include "platform/iplug/EditorWindow.h"

namespace {

TextStyle TooltipStyle() {
  TextStyle style;
  style.Size = 13;
  style.Alignment = kTextAlignLeft;
  style.Color = ArgbColor{255, 0, 0, 0};
  return style;
}

}  // namespace

DrawnPopups::DrawnPopups(const IntRect& window)
    : m_Window(window), m_WebOpener([](const char* address) { return OpenWebPageOnDesktop(address); }) {}

void DrawnPopups::ShowContextMenu(std::unique_ptr<ContextMenu> menu, const IntRect& rect, MenuChoice chosen) {
  CancelAll();
  if (!menu || menu->NItems() == 0) return;
  // Clears the choice so a reused menu does not carry over an earlier answer.
  menu->SetChosenIndex(-1);
  m_Menu.Open(std::move(menu), rect, m_Window, std::move(chosen));
  Dirty(m_Menu.Area());
}

void DrawnPopups::ShowTextEntry(IControl* control, const TextStyle& style, const IntRect& rect,
                                const char* initialText, int maxLength) {
  CancelAll();
  if (!control) return;
  m_Entry.Open(control, style, rect.Intersect(m_Window), initialText, maxLength);
  Dirty(m_Entry.Area());
}

bool DrawnPopups::OpenWebPage(const char* address) {
  if (!address || !*address || !m_WebOpener) return false;
  return m_WebOpener(address);
}

void DrawnPopups::CancelAll() {
  HideTooltip();
  Dirty(m_Menu.Dismiss());
  // The field's area is marked before Cancel so the pixels it covered get repainted.
  Dirty(m_Entry.Area());
  m_Entry.Cancel();
}

bool DrawnPopups::MouseDown(int x, int y, const MouseState&) {
  if (m_Menu.IsOpen()) {
    // While a menu is open every click goes to it, even one outside it.
    Dirty(m_Menu.Pressed(x, y));
    return true;
  }
  if (m_Entry.IsOpen()) {
    // A click outside the field gives it up, as Escape does; inside it changes nothing.
    if (!m_Entry.Area().Contains(x, y)) {
      Dirty(m_Entry.Area());
      m_Entry.Cancel();
    }
    return true;
  }
  return false;
}

bool DrawnPopups::MouseMoved(int x, int y) {
  if (m_Menu.IsOpen()) {
    Dirty(m_Menu.PointerMoved(x, y));
    return true;
  }
  return m_Entry.IsOpen();
}

bool DrawnPopups::KeyDown(const KeyStroke& key) {
  if (m_Menu.IsOpen()) {
    Dirty(m_Menu.Key(key.Key));
    return true;
  }
  if (!m_Entry.IsOpen()) return false;
  const IntRect area = m_Entry.Area();
  // The area is taken before the key, so a field that closes or shrinks still gets its old pixels
  // repainted; a stroke with no key is typed text.
  if (key.Key != EditorKey::kNone ? m_Entry.Key(key.Key) : m_Entry.Type(key.Text)) Dirty(area);
  return true;
}

bool DrawnPopups::ChooseItem(int position) {
  if (!m_Menu.IsOpen()) return false;
  const IntRect r = m_Menu.ItemRect(position);
  // An empty rectangle means no item at that position, so nothing is chosen.
  if (r.IsEmpty()) return false;
  Dirty(m_Menu.Choose(position));
  return true;
}

bool DrawnPopups::TypeText(const char* utf8) {
  if (!m_Entry.IsOpen()) return false;
  const IntRect area = m_Entry.Area();
  if (m_Entry.Type(utf8)) Dirty(area);
  return true;
}

bool DrawnPopups::PressKey(EditorKey key) {
  KeyStroke press;
  press.Key = key;
  return KeyDown(press);
}

void DrawnPopups::ShowTooltip(const char* text, int pointerX, int pointerY) {
  // No tooltip is shown while a menu or entry field has the input; if the same text is already
  // shown, it is left as it is and nothing is repainted.
  if (!text || !*text || TakesInput()) return;
  if (m_TooltipShown && m_Tooltip == text) return;
  HideTooltip();
  // The text is cut to kTooltipBytes - 1 bytes, which is 255.
  m_Tooltip.assign(text, std::min(std::char_traits<char>::length(text), kTooltipBytes - 1));
  const TextExtent extent = TextRenderer::Measure(m_Tooltip.c_str(), TooltipStyle());
  const int width = extent.Width + 2 * kTooltipPadding;
  const int height = extent.Height + 2 * kTooltipPadding;
  int left = pointerX + kTooltipOffsetX;
  int top = pointerY + kTooltipOffsetY;
  // Example: pointer x 100, width 80 and window right 150 give left 112, which would end at 192,
  // so the box moves to left 70. A box that would pass the bottom flips above the pointer instead.
  if (left + width > m_Window.Right) left = m_Window.Right - width;
  if (top + height > m_Window.Bottom) top = pointerY - height - 4;
  // Clamping to the top and left comes last, so a box wider or taller than the window overflows at
  // the right or bottom rather than at the left or top.
  left = std::max(left, m_Window.Left);
  top = std::max(top, m_Window.Top);
  m_TooltipArea = IntRect{left, top, left + width, top + height};
  m_TooltipShown = true;
  Dirty(m_TooltipArea);
}

void DrawnPopups::HideTooltip() {
  if (!m_TooltipShown) return;
  m_TooltipShown = false;
  Dirty(m_TooltipArea);
}

void DrawnPopups::Paint(LiceBitmap& surface, const IntRect& clip) {
  m_Entry.Paint(surface, clip);
  m_Menu.Paint(surface, clip);
  if (m_TooltipShown && m_TooltipArea.Intersects(clip)) {
    const BlendMode copy{kBlendCopy, 1.0f};
    LiceFillRect(surface, m_TooltipArea, MakePixel(255, 90, 90, 90), copy, &clip);
    // A 1-pixel grey border stays around the lighter inner fill.
    const IntRect inside{m_TooltipArea.Left + 1, m_TooltipArea.Top + 1, m_TooltipArea.Right - 1,
                         m_TooltipArea.Bottom - 1};
    LiceFillRect(surface, inside, MakePixel(255, 255, 255, 225), copy, &clip);
    const IntRect textRect{m_TooltipArea.Left + kTooltipPadding, m_TooltipArea.Top + kTooltipPadding,
                           m_TooltipArea.Right, m_TooltipArea.Bottom};
    const IntRect textClip = inside.Intersect(clip);
    TextRenderer::Render(surface, m_Tooltip.c_str(), TooltipStyle(), textRect, &textClip);
  }
}

IntRect DrawnPopups::TakeDirtyArea() {
  const IntRect area = m_Dirty;
  // Resetting to an empty rectangle reports each change only once.
  m_Dirty = IntRect{};
  return area;
}
