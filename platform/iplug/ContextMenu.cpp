/*
 * Collects menu items in order and builds the text each shows, prefixed with its position counted
 * from 1 when a digit count was given.
 */
#include "platform/iplug/ContextMenu.h"

#include <cstdio>

void ContextMenu::AddItem(const char* text, bool ticked) {
  ContextMenuItem item;
  // A null text becomes an empty item.
  item.Text = text ? text : "";
  item.Ticked = ticked;
  m_Items.push_back(item);
}

void ContextMenu::AddItem(const ContextMenuItem& item) { m_Items.push_back(item); }

void ContextMenu::AddSeparator() {
  ContextMenuItem item;
  item.Separator = true;
  item.Enabled = false;
  m_Items.push_back(item);
}

const ContextMenuItem* ContextMenu::GetItem(int position) const {
  return position >= 0 && position < NItems() ? &m_Items[static_cast<std::size_t>(position)] : nullptr;
}

std::string ContextMenu::DisplayText(int position) const {
  const ContextMenuItem* item = GetItem(position);
  if (!item || item->Separator) return std::string();
  if (m_NumberPrefix <= 0) return item->Text;
  char prefix[32];
  // Digits are capped at 9 and padded with zeros: with 2 digits, position 4 shows as "05: ".
  std::snprintf(prefix, sizeof prefix, "%0*d: ", m_NumberPrefix > 9 ? 9 : m_NumberPrefix, position + 1);
  return std::string(prefix) + item->Text;
}
