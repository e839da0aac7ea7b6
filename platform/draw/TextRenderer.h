// Text drawn with FreeType from the embedded fonts. Text is top-aligned in its rectangle, each
// line aligned left, centred or right by the style; "\n" starts a new line; UTF-8 (bytes that are
// not valid UTF-8 are read as Latin-1). Drawing clips to the surface and the optional clip
// rectangle, not to the text rectangle. Safe to call from several threads.
#pragma once

#include "platform/draw/DrawTypes.h"
#include "platform/draw/LiceBitmap.h"

struct TextExtent {
  int Width = 0;   // pixels, the widest line
  int Height = 0;  // pixels, lines x line height
  int Lines = 0;   // 0 for an empty text
};

class TextRenderer {
 public:
  // False when nothing could be laid out (null or empty text, no font, zero size).
  static bool Render(LiceBitmap& dest, const char* text, const TextStyle& style, const IntRect& rect,
                     const IntRect* clip = nullptr);
  static TextExtent Measure(const char* text, const TextStyle& style);
  // Pixels from one line's top to the next.
  static int LineHeight(const TextStyle& style);
};
