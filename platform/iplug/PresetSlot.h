// One program slot of the framework: a name and, once initialised, a stored state.
#pragma once

#include <cstddef>
#include <string>

#include "platform/iplug/SharedText.h"
#include "platform/iplug/StateChunk.h"

struct PresetSlot {
  static constexpr int kNameBytes = 256;  // 255 characters and the terminator
  static_assert(kNameBytes <= static_cast<int>(SharedText::kCapacity));

  bool initialised = false;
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
  // The name is renamed and loaded under the plug-in lock, and read by the editor's paint
  // without it: readers get a copy of one whole name, never parts of two.
  std::string Name() const;
  // Copies at most bytes - 1 characters of the name and terminates; answers the length copied.
  std::size_t CopyName(char* out, std::size_t bytes) const { return m_Name.Get(out, bytes); }

 private:
  SharedText m_Name{"empty"};
};
