// A popup menu drawn by the editor inside its own window: the items in columns of at most as many
// rows as the window's height holds, so that every item of a long menu can be reached; the
// current choice ticked; a highlight that follows the pointer and Up/Down (Left/Right move
// between columns); Return or a click on an item chooses it, Escape or a click outside
// dismisses the menu. It never waits for the user: every step is one event handed in.
#pragma once

#include <memory>
#include <vector>

#include "platform/draw/DrawTypes.h"
#include "platform/draw/LiceBitmap.h"
#include "platform/iplug/EditorPopups.h"
#include "platform/iplug/KeyStroke.h"

class PopupMenuView {
 public:
  static constexpr int kItemHeight = 18;       // pixels
  static constexpr int kSeparatorHeight = 9;   // pixels
  static constexpr int kTickWidth = 18;        // pixels, left of the text
  static constexpr int kTextPadding = 8;       // pixels, right of the text
  static constexpr int kBorder = 2;            // pixels
  static constexpr int kMinColumnWidth = 80;   // pixels

  // Lays the menu out below anchor (above it, or wherever it fits, when there is no room),
  // inside window. The highlight starts on the ticked item.
  void Open(std::unique_ptr<ContextMenu> menu, const IntRect& anchor, const IntRect& window,
            EditorPopups::MenuChoice chosen);
  bool IsOpen() const { return m_Menu != nullptr; }
  const ContextMenu* Menu() const { return m_Menu.get(); }
  // The whole menu, empty while closed.
  IntRect Area() const { return m_Menu ? m_Area : IntRect{}; }
  // Where an item is drawn; empty for a position outside the menu.
  IntRect ItemRect(int position) const;
  int Columns() const { return m_Columns; }
  int Highlighted() const { return m_Highlight; }

  // Each answers the area that needs repainting (empty when nothing changed).
  IntRect PointerMoved(int x, int y);
  // On an item: chooses it. Inside the menu elsewhere: nothing. Outside: dismisses the menu.
  IntRect Pressed(int x, int y);
  // Up, Down, Left, Right, Return and Escape; other keys do nothing (but are taken).
  IntRect Key(EditorKey key);
  // Closes the menu and then tells the caller, so the answer may open the next menu.
  IntRect Choose(int position);
  IntRect Dismiss();

  void Paint(LiceBitmap& surface, const IntRect& clip) const;

 private:
  bool Selectable(int position) const;
  int ItemAt(int x, int y) const;
  int Step(int from, int direction) const;
  int NeighbourColumn(int from, int direction) const;

  std::unique_ptr<ContextMenu> m_Menu;
  EditorPopups::MenuChoice m_Chosen;
  std::vector<IntRect> m_ItemRects;
  std::vector<int> m_ItemColumns;
  IntRect m_Area;
  int m_Columns = 0;
  int m_Highlight = -1;
};
