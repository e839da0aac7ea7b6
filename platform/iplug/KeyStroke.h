// A key that went down, as the window layers hand it to the editor: the editing key it is, if
// any, and the character it types (UTF-8, empty for keys that type nothing).
#pragma once

enum class EditorKey : int {
  kNone = 0,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kReturn,
  kEscape,
  kBackspace,
  kDelete,
};

struct KeyStroke {
  EditorKey Key = EditorKey::kNone;
  char Text[8] = {};  // one character, UTF-8, terminated
};
