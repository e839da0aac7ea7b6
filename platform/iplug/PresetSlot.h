// One program slot of the framework: a name and, once initialised, a stored state.
#pragma once

#include "platform/iplug/StateChunk.h"

struct PresetSlot {
  static constexpr int kNameBytes = 256;  // 255 characters and the terminator

  bool initialised = false;
  char name[kNameBytes] = "empty";
  StateChunk state;

  // Takes at most 255 characters, stops at the first NUL, and turns line breaks and ';' into
  // blanks, which would break the preset text format.
  void SetName(const char* text, int maxBytes = kNameBytes - 1);
};
