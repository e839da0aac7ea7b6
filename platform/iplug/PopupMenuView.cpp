/*
 * Lays a context menu out in columns inside the editor window, then drives it one event at a time.
 * Pointer moves and keys change the highlight, and a press or Return picks an item. Each handler
 * answers the rectangle to repaint. Open computes every item rectangle once, and Paint, ItemAt and
 * the keyboard navigation all read those rectangles. Choose and Dismiss clear all of this state,
 * after which every handler does nothing until the next Open.
 */
#include "platform/iplug/PopupMenuView.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/draw/TextRenderer.h"

namespace {

constexpr uint32_t kBackground = MakePixel(255, 34, 34, 38);
constexpr uint32_t kFrame = MakePixel(255, 120, 120, 130);
constexpr uint32_t kHighlight = MakePixel(255, 62, 92, 150);
constexpr uint32_t kSeparator = MakePixel(255, 90, 90, 96);
constexpr uint32_t kTick = MakePixel(255, 240, 240, 240);

// Disabled items are drawn grey. Layout always measures with the enabled style, so an item's width
// does not depend on its state.
TextStyle MenuStyle(bool enabled) {
  TextStyle style;
  style.Size = 13;
  style.Alignment = kTextAlignLeft;
  style.Color = enabled ? ArgbColor{255, 235, 235, 235} : ArgbColor{255, 120, 120, 120};
  return style;
}

int Height(const ContextMenuItem& item) {
  return item.Separator ? PopupMenuView::kSeparatorHeight : PopupMenuView::kItemHeight;
}

// Draws four strips of the given thickness along the inside edges of r, each clipped.
void Frame(LiceBitmap& surface, const IntRect& r, int width, uint32_t colour, const IntRect& clip) {
  LiceFillRect(surface, IntRect{r.Left, r.Top, r.Right, r.Top + width}, colour, BlendMode{kBlendCopy, 1.0f}, &clip);
  LiceFillRect(surface, IntRect{r.Left, r.Bottom - width, r.Right, r.Bottom}, colour, BlendMode{kBlendCopy, 1.0f},
               &clip);
  LiceFillRect(surface, IntRect{r.Left, r.Top, r.Left + width, r.Bottom}, colour, BlendMode{kBlendCopy, 1.0f}, &clip);
  LiceFillRect(surface, IntRect{r.Right - width, r.Top, r.Right, r.Bottom}, colour, BlendMode{kBlendCopy, 1.0f},
               &clip);
}

}  // namespace

// Everything left from a previous menu is cleared before anything else, so a null menu leaves the
// view closed with no stale rectangles.
void PopupMenuView::Open(std::unique_ptr<ContextMenu> menu, const IntRect& anchor, const IntRect& window,
                         EditorPopups::MenuChoice chosen) {
  m_Menu = std::move(menu);
  m_Chosen = std::move(chosen);
  m_ItemRects.clear();
  m_ItemColumns.clear();
  m_Highlight = -1;
  m_Columns = 0;
  if (!m_Menu) return;
  const int n = m_Menu->NItems();
  // The column is at least one item tall, so even a tiny window fits one item per column.
  const int columnHeight = std::max(kItemHeight, window.Height() - 2 * kBorder);

  // Columns first, top to bottom, each as tall as the window allows.
  std::vector<int> columnWidths;
  int column = 0;
  int y = 0;
  int tallest = 0;
  std::vector<int> tops(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const ContextMenuItem& item = *m_Menu->GetItem(i);
    const int h = Height(item);
    // The first item of a column is always placed, even if it is taller than the column, so no
    // column stays empty. Example: with a column height of 100 and 18-pixel items, five items
    // reach y = 90; the sixth would end at 108, so it starts column 1.
    if (y > 0 && y + h > columnHeight) {
      ++column;
      y = 0;
    }
    // A new column starts at the minimum width and only grows from there.
    if (static_cast<int>(columnWidths.size()) <= column) columnWidths.push_back(kMinColumnWidth);
    const std::string text = m_Menu->DisplayText(i);
    // An item's width is tick + text + padding; text 60 pixels wide gives 18 + 60 + 8 = 86, which
    // is above the 80-pixel minimum.
    const int width = kTickWidth + TextRenderer::Measure(text.c_str(), MenuStyle(true)).Width + kTextPadding;
    columnWidths[static_cast<std::size_t>(column)] = std::max(columnWidths[static_cast<std::size_t>(column)], width);
    tops[static_cast<std::size_t>(i)] = y;
    m_ItemColumns.push_back(column);
    y += h;
    // The menu is as tall as its tallest column.
    tallest = std::max(tallest, y);
  }
  m_Columns = static_cast<int>(columnWidths.size());
  // Columns share the window's width when they would not fit side by side.
  int total = 0;
  for (int w : columnWidths) total += w;
  const int available = window.Width() - 2 * kBorder;
  // Example: 300 pixels are available and three columns total 360, so each column gets 100.
  // Integer division can leave a few pixels unused on the right.
  if (total > available && m_Columns > 0) {
    for (int& w : columnWidths) w = available / m_Columns;
    total = (available / m_Columns) * m_Columns;
  }
  const int width = total + 2 * kBorder;
  const int height = tallest + 2 * kBorder;

  // The menu is aligned with the anchor's left edge and pushed left to fit the window. The
  // window's left edge wins when the menu is wider than the window.
  int left = anchor.Left;
  if (left + width > window.Right) left = window.Right - width;
  left = std::max(left, window.Left);
  // Below the anchor first, above it if that does not fit. Example: window 0..200, height 150,
  // anchor 100..120: 120 + 150 > 200 gives top = -50, which is too high, so top becomes max(0, 50)
  // = 50.
  int top = anchor.Bottom;
  if (top + height > window.Bottom) top = anchor.Top - height;
  if (top < window.Top) top = std::max(window.Top, window.Bottom - height);
  m_Area = IntRect{left, top, left + width, top + height};

  // Each column starts where the previous one ends, just inside the border.
  std::vector<int> columnLefts(columnWidths.size());
  int x = left + kBorder;
  for (std::size_t c = 0; c < columnWidths.size(); ++c) {
    columnLefts[c] = x;
    x += columnWidths[c];
  }
  // Item rectangles span the full column width, so a highlight fills the column from edge to edge.
  for (int i = 0; i < n; ++i) {
    const std::size_t c = static_cast<std::size_t>(m_ItemColumns[static_cast<std::size_t>(i)]);
    const int itemTop = top + kBorder + tops[static_cast<std::size_t>(i)];
    m_ItemRects.push_back(IntRect{columnLefts[c], itemTop, columnLefts[c] + columnWidths[c],
                                  itemTop + Height(*m_Menu->GetItem(i))});
  }
  // The highlight starts on the first ticked item that can be chosen, and stays -1 when there is
  // none.
  for (int i = 0; i < n; ++i)
    if (m_Menu->GetItem(i)->Ticked && Selectable(i)) {
      m_Highlight = i;
      break;
    }
}

IntRect PopupMenuView::ItemRect(int position) const {
  // Checking against the rectangle count makes every position answer empty once the menu has been
  // dismissed.
  if (!m_Menu || position < 0 || position >= static_cast<int>(m_ItemRects.size())) return IntRect{};
  return m_ItemRects[static_cast<std::size_t>(position)];
}

// Separators and disabled items can never be highlighted or chosen.
bool PopupMenuView::Selectable(int position) const {
  const ContextMenuItem* item = m_Menu ? m_Menu->GetItem(position) : nullptr;
  return item && !item->Separator && item->Enabled;
}

// Answers -1 for the border, the gap below short columns and anything outside the menu.
int PopupMenuView::ItemAt(int x, int y) const {
  for (std::size_t i = 0; i < m_ItemRects.size(); ++i)
    if (m_ItemRects[i].Contains(x, y)) return static_cast<int>(i);
  return -1;
}

IntRect PopupMenuView::PointerMoved(int x, int y) {
  if (!m_Menu) return IntRect{};
  const int item = ItemAt(x, y);
  // Over a selectable item the highlight follows the pointer. Elsewhere inside the menu it is
  // cleared. Outside the menu it is kept, so a keyboard highlight survives the pointer leaving.
  const int next = Selectable(item) ? item : (m_Area.Contains(x, y) ? -1 : m_Highlight);
  if (next == m_Highlight) return IntRect{};
  const IntRect changed = ItemRect(m_Highlight).Union(ItemRect(next));
  m_Highlight = next;
  return changed;
}

IntRect PopupMenuView::Pressed(int x, int y) {
  if (!m_Menu) return IntRect{};
  // A press outside closes the menu and answers its old area for repainting.
  if (!m_Area.Contains(x, y)) return Dismiss();
  const int item = ItemAt(x, y);
  return Selectable(item) ? Choose(item) : IntRect{};
}

// Moves one item at a time with wraparound, skipping items that cannot be chosen. With no
// highlight (-1), it starts at the first item going down or the last going up. After n tries
// without a hit, the highlight stays where it was.
int PopupMenuView::Step(int from, int direction) const {
  const int n = m_Menu->NItems();
  if (n == 0) return -1;
  int i = from;
  for (int tries = 0; tries < n; ++tries) {
    if (i < 0)
      i = direction > 0 ? 0 : n - 1;
    else
      i = (i + direction + n) % n;
    if (Selectable(i)) return i;
  }
  return from;
}

int PopupMenuView::NeighbourColumn(int from, int direction) const {
  // With no highlight, a single column, or no neighbour in that direction, the highlight stays
  // put.
  if (from < 0 || m_Columns < 2) return from;
  const int column = m_ItemColumns[static_cast<std::size_t>(from)] + direction;
  if (column < 0 || column >= m_Columns) return from;
  // The selectable item of that column nearest to this row.
  const int row = ItemRect(from).Top;
  int best = from;
  int bestDistance = 1 << 30;
  for (int i = 0; i < m_Menu->NItems(); ++i) {
    if (m_ItemColumns[static_cast<std::size_t>(i)] != column || !Selectable(i)) continue;
    const int distance = std::abs(ItemRect(i).Top - row);
    // The strict comparison makes ties go to the earlier item, which is the one higher up. If the
    // neighbour column has nothing selectable, best stays at from.
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

IntRect PopupMenuView::Key(EditorKey key) {
  if (!m_Menu) return IntRect{};
  int next = m_Highlight;
  switch (key) {
    case EditorKey::kUp: next = Step(m_Highlight, -1); break;
    case EditorKey::kDown: next = Step(m_Highlight, +1); break;
    case EditorKey::kLeft: next = NeighbourColumn(m_Highlight, -1); break;
    case EditorKey::kRight: next = NeighbourColumn(m_Highlight, +1); break;
    // Return chooses only a highlighted item that can be chosen; with nothing highlighted it does
    // nothing.
    case EditorKey::kReturn: return Selectable(m_Highlight) ? Choose(m_Highlight) : IntRect{};
    case EditorKey::kEscape: return Dismiss();
    default: return IntRect{};
  }
  if (next == m_Highlight) return IntRect{};
  const IntRect changed = ItemRect(m_Highlight).Union(ItemRect(next));
  m_Highlight = next;
  return changed;
}

IntRect PopupMenuView::Choose(int position) {
  if (!Selectable(position)) return IntRect{};
  // The callback is moved out before Dismiss clears it. It is then called only after the menu is
  // closed, so it may Open another menu without that menu being wiped afterwards.
  EditorPopups::MenuChoice chosen = std::move(m_Chosen);
  const IntRect area = Dismiss();
  if (chosen) chosen(position);
  return area;
}

IntRect PopupMenuView::Dismiss() {
  // The area is read before the reset, because Area is empty once the menu is gone.
  const IntRect area = Area();
  m_Menu.reset();
  m_Chosen = nullptr;
  m_ItemRects.clear();
  m_ItemColumns.clear();
  m_Highlight = -1;
  m_Columns = 0;
  return area;
}

void PopupMenuView::Paint(LiceBitmap& surface, const IntRect& clip) const {
  if (!m_Menu || !m_Area.Intersects(clip)) return;
  const IntRect area = m_Area.Intersect(clip);
  // The background is filled only within the clip.
  LiceFillRect(surface, area, kBackground, BlendMode{kBlendCopy, 1.0f}, &clip);
  Frame(surface, m_Area, 1, kFrame, clip);
  for (int i = 0; i < m_Menu->NItems(); ++i) {
    const IntRect r = m_ItemRects[static_cast<std::size_t>(i)];
    if (!r.Intersects(clip)) continue;
    const ContextMenuItem& item = *m_Menu->GetItem(i);
    if (item.Separator) {
      const int y = r.Top + r.Height() / 2;
      // A separator is a one-pixel line through its middle, inset 4 pixels on each side.
      LiceFillRect(surface, IntRect{r.Left + 4, y, r.Right - 4, y + 1}, kSeparator, BlendMode{kBlendCopy, 1.0f}, &clip);
      continue;
    }
    // The highlight is filled before the tick and text, so both are drawn on top of it.
    if (i == m_Highlight) LiceFillRect(surface, r, kHighlight, BlendMode{kBlendCopy, 1.0f}, &clip);
    const IntRect cell = r.Intersect(clip);
    if (item.Ticked) {
      // A check mark of two strokes, drawn rather than taken from the font.
      const int x = r.Left + 4;
      const int y = r.Top + r.Height() / 2;
      // Each stroke is drawn twice, one pixel apart vertically, for a two-pixel mark. The mark
      // runs from (x, y) down to (x + 3, y + 3), then up to (x + 9, y - 4), clipped to the visible
      // part of the item.
      for (int t = 0; t < 2; ++t) {
        LICE_DrawLineSegment(&surface, x, y + t, x + 3, y + 3 + t, kTick, 1.0f, kLiceModeUseAlpha, false, &cell);
        LICE_DrawLineSegment(&surface, x + 3, y + 3 + t, x + 9, y - 4 + t, kTick, 1.0f, kLiceModeUseAlpha, false,
                             &cell);
      }
    }
    const std::string text = m_Menu->DisplayText(i);
    // The text begins after the tick column and 2 pixels below the item's top.
    const IntRect textRect{r.Left + kTickWidth, r.Top + 2, r.Right - 2, r.Bottom};
    const IntRect textClip = textRect.Intersect(clip);
    TextRenderer::Render(surface, text.c_str(), MenuStyle(item.Enabled), textRect, &textClip);
  }
}
