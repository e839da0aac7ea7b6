#include "platform/iplug/PresetSlot.h"

#include <algorithm>

#include "platform/iplug/TextCopy.h"

void PresetSlot::SetName(const char* text, int maxBytes) {
  const std::size_t limit = static_cast<std::size_t>(std::clamp(maxBytes, 0, kNameBytes - 1));
  CopyText(name, limit + 1, text);
  for (char& c : name) {
    if (c == '\0') break;
    if (c == '\r' || c == '\n' || c == ';') c = ' ';
  }
}
