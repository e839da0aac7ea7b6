// One program slot of the framework: a name and, once initialised, a stored state.
#pragma once

#include "platform/iplug/StateChunk.h"

struct PresetSlot {
  static constexpr int kNameBytes = 256;  // 255 characters and the terminator

  bool initialised = false;
  char name[kNameBytes] = "empty";
  // A state shared by every instance (a factory program, never changed, living as long as the
  // library), read until the slot's state is first written; then the slot's own copy.
  const StateChunk* shared = nullptr;
  StateChunk state;

  const StateChunk& State() const { return shared ? *shared : state; }
  // The slot's own state, emptied, for writing a new one into.
  StateChunk& NewState() {
    shared = nullptr;
    state.Clear();
    return state;
  }

  // Takes at most 255 characters, stops at the first NUL, and turns line breaks and ';' into
  // blanks, which would break the preset text format.
  void SetName(const char* text, int maxBytes = kNameBytes - 1);
};
