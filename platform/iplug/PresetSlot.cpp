#include "platform/iplug/PresetSlot.h"

#include <algorithm>

#include "platform/iplug/TextCopy.h"

void PresetSlot::SetName(const char* text, int maxBytes) {
  const std::size_t limit = static_cast<std::size_t>(std::clamp(maxBytes, 0, kNameBytes - 1));
  // Cleaned in a copy, so that no reader ever sees the name before it is clean.
  char name[kNameBytes];
  CopyText(name, limit + 1, text);
  for (char& c : name) {
    if (c == '\0') break;
    if (c == '\r' || c == '\n' || c == ';') c = ' ';
  }
  m_Name.Set(name);
}

std::string PresetSlot::Name() const {
  char name[kNameBytes];
  const std::size_t n = CopyName(name, sizeof name);
  return std::string(name, n);
}
