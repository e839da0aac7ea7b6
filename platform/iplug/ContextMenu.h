// A popup menu as the editor shows it: items in order (separators count as positions), an
// optional tick per item, and the position the user chose.
#pragma once

#include <string>
#include <vector>

struct ContextMenuItem {
  std::string Text;
  bool Ticked = false;
  bool Separator = false;
  bool Enabled = true;
};

class ContextMenu {
 public:
  // numberPrefix > 0 shows every item as its position counted from 1 with that many digits, a
  // colon and a blank before the text ("%02d: %s" for 2).
  explicit ContextMenu(int numberPrefix = 0) : m_NumberPrefix(numberPrefix) {}
  ~ContextMenu() = default;

  void AddItem(const char* text, bool ticked = false);
  void AddItem(const ContextMenuItem& item);
  void AddSeparator();
  int NItems() const { return static_cast<int>(m_Items.size()); }
  const ContextMenuItem* GetItem(int position) const;
  // The text as shown, with the number prefix; empty for a separator.
  std::string DisplayText(int position) const;

  int NumberPrefix() const { return m_NumberPrefix; }
  // -1 until something is chosen.
  int ChosenIndex() const { return m_Chosen; }
  void SetChosenIndex(int position) { m_Chosen = position; }

 private:
  int m_NumberPrefix = 0;
  int m_Chosen = -1;
  std::vector<ContextMenuItem> m_Items;
};
