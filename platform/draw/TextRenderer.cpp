/*
 * Draws and measures UTF-8 text one line at a time, using a font looked up in FontCache by the
 * style's name, size and style. Render and Measure both split the text at each "\n", decode code
 * points with NextCodepoint and add up glyph advances with LineWidth while holding the font's
 * lock. Render then places the pen by the line's alignment and blends each glyph's coverage into
 * the bitmap, clipped to the drawable area. Each later line starts one font line height lower than
 * the one before.
 */
#include "platform/draw/TextRenderer.h"

#include <cstring>
#include <mutex>

#include "platform/draw/FontCache.h"

namespace {

// Next character of a UTF-8 text; a byte that starts no valid sequence is taken as Latin-1.
uint32_t NextCodepoint(const char*& cursor, const char* end) {
  // Reading through unsigned char lets the lead byte compare with 0xC2 and above without sign
  // extension; the caller must pass cursor < end, since p[0] is read unchecked.
  const auto* p = reinterpret_cast<const unsigned char*>(cursor);
  const auto* stop = reinterpret_cast<const unsigned char*>(end);
  const unsigned char lead = p[0];
  int extra = 0;
  uint32_t value = 0;
  // 0xC0, 0xC1 and bytes above 0xF4 start no valid sequence, and continuation bytes 0x80 to 0xBF
  // leave extra at 0, so all of them fall to the single-byte path.
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    value = lead & 0x07u;
  }
  // The lead plus extra continuation bytes must all lie before end: a two-byte lead as the last
  // byte gives stop - p == 1, not > 1, and is read as Latin-1.
  if (extra > 0 && stop - p > extra) {
    bool valid = true;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) valid = false;
      value = (value << 6) | (p[i] & 0x3Fu);
    }
    // Overlong forms are rejected: E0 80 80 decodes to 0, below 0x800, so 0xE0 comes back alone
    // and the cursor moves one byte.
    const uint32_t smallest = extra == 1 ? 0x80u : (extra == 2 ? 0x800u : 0x10000u);
    if (valid && value >= smallest && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
      cursor += extra + 1;
      return value;
    }
  }
  // The byte itself is returned, which is its Latin-1 code point.
  cursor += 1;
  return lead;
}

// Pixels a line of text takes; the caller holds the font's lock.
int LineWidth(CachedFont& font, const char* begin, const char* end, bool mono) {
  int width = 0;
  for (const char* p = begin; p < end;) {
    const uint32_t c = NextCodepoint(p, end);
    // Skipping '\r' makes CRLF text measure and draw the same as LF text.
    if (c == '\r') continue;
    width += font.Glyph(c, mono).Advance;
  }
  return width;
}

const char* LineEnd(const char* begin, const char* end) {
  const void* newline = std::memchr(begin, '\n', static_cast<size_t>(end - begin));
  return newline ? static_cast<const char*>(newline) : end;
}

void DrawGlyph(LiceBitmap& dest, const IntRect& area, const GlyphImage& glyph, int penX, int baseline,
               uint32_t colour) {
  const int left = penX + glyph.Left;
  // glyph.Top is the height above the baseline, and y grows downwards.
  const int top = baseline - glyph.Top;
  // Intersecting with area clips the glyph; a glyph wholly outside gives an empty box, and both
  // loops then do nothing.
  const IntRect box = IntRect{left, top, left + glyph.Width, top + glyph.Height}.Intersect(area);
  for (int y = box.Top; y < box.Bottom; ++y) {
    const uint8_t* coverage = glyph.Coverage.data() + static_cast<size_t>(y - top) * glyph.Width;
    uint32_t* out = dest.Row(y);
    for (int x = box.Left; x < box.Right; ++x) {
      const int c = coverage[x - left];
      if (c == 0) continue;
      // Coverage 0 to 255 becomes a weight out of 256, with 255 mapped to 256 for full cover; for
      // example 128 gives (32768 + 127) / 255 = 129.
      out[x] = LiceBlendOver(out[x], colour, c == 255 ? 256 : (c * 256 + 127) / 255);
    }
  }
}

}  // namespace

bool TextRenderer::Render(LiceBitmap& dest, const char* text, const TextStyle& style, const IntRect& rect,
                          const IntRect* clip) {
  if (text == nullptr || text[0] == '\0') return false;
  CachedFont* font = FontCache::Instance().Find(style.Font, style.Size, style.Style);
  if (font == nullptr) return false;
  IntRect area = dest.Bounds();
  if (clip != nullptr) area = area.Intersect(*clip);
  const uint32_t colour = style.Color.ToPixel();
  // A text that is fully clipped or fully transparent still counts as laid out and returns true.
  if (area.IsEmpty() || PixelAlpha(colour) == 0) return true;

  const bool mono = style.Quality == kTextQualityNonAntialiased;
  const char* const end = text + std::strlen(text);
  // One lock covers every line, because both LineWidth and Glyph expect the caller to hold it.
  std::lock_guard<std::mutex> lock(font->Lock());
  int lineTop = rect.Top;
  for (const char* begin = text;; ) {
    const char* stop = LineEnd(begin, end);
    const int width = LineWidth(*font, begin, stop, mono);
    int penX = rect.Left;
    if (style.Alignment == kTextAlignCentre) penX = rect.Left + (rect.Width() - width) / 2;
    if (style.Alignment == kTextAlignRight) penX = rect.Right - width;
    const int baseline = lineTop + font->Ascent();
    // Lines wholly outside the drawable area are only measured.
    if (lineTop < area.Bottom && lineTop + font->LineHeight() > area.Top) {
      for (const char* p = begin; p < stop;) {
        const uint32_t c = NextCodepoint(p, stop);
        if (c == '\r') continue;
        const GlyphImage& glyph = font->Glyph(c, mono);
        DrawGlyph(dest, area, glyph, penX, baseline, colour);
        penX += glyph.Advance;
      }
    }
    // A trailing "\n" adds one more empty line: begin becomes end, LineEnd returns end, and the
    // loop ends after that line.
    if (stop == end) break;
    begin = stop + 1;
    lineTop += font->LineHeight();
  }
  return true;
}

TextExtent TextRenderer::Measure(const char* text, const TextStyle& style) {
  TextExtent extent;
  if (text == nullptr || text[0] == '\0') return extent;
  CachedFont* font = FontCache::Instance().Find(style.Font, style.Size, style.Style);
  if (font == nullptr) return extent;
  const bool mono = style.Quality == kTextQualityNonAntialiased;
  const char* const end = text + std::strlen(text);
  std::lock_guard<std::mutex> lock(font->Lock());
  for (const char* begin = text;; ) {
    const char* stop = LineEnd(begin, end);
    const int width = LineWidth(*font, begin, stop, mono);
    if (width > extent.Width) extent.Width = width;
    // Counting works as in Render, so "a\n" counts 2 lines.
    ++extent.Lines;
    if (stop == end) break;
    begin = stop + 1;
  }
  extent.Height = extent.Lines * font->LineHeight();
  return extent;
}

int TextRenderer::LineHeight(const TextStyle& style) {
  CachedFont* font = FontCache::Instance().Find(style.Font, style.Size, style.Style);
  return font ? font->LineHeight() : 0;
}
