// The process's fonts: one FreeType face per face, size and style, made on first use and kept
// until the process ends. Rendered glyphs are kept with their font.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

// One rendered glyph: coverage 0..255 per pixel (mono glyphs hold only 0 and 255).
struct GlyphImage {
  int Left = 0;     // pixels from the pen to the image's left edge
  int Top = 0;      // pixels from the baseline up to the image's top row
  int Width = 0;
  int Height = 0;
  int Advance = 0;  // pixels the pen moves on
  std::vector<uint8_t> Coverage;
};

class CachedFont {
 public:
  ~CachedFont();
  CachedFont(const CachedFont&) = delete;
  CachedFont& operator=(const CachedFont&) = delete;

  int LineHeight() const { return m_LineHeight; }  // pixels
  int Ascent() const { return m_Ascent; }          // pixels from a line's top to its baseline

  // The face is not safe for two threads at once: hold Lock() while calling Glyph and while
  // reading the glyphs it returned. A missing character gives the font's replacement glyph.
  std::mutex& Lock() { return m_Mutex; }
  const GlyphImage& Glyph(uint32_t codepoint, bool mono);

 private:
  friend class FontCache;
  CachedFont() = default;

  struct Impl;
  std::unique_ptr<Impl> m_Impl;
  std::mutex m_Mutex;
  std::unordered_map<uint64_t, GlyphImage> m_Glyphs;  // key: codepoint and mono flag
  int m_LineHeight = 0;
  int m_Ascent = 0;
};

class FontCache {
 public:
  static FontCache& Instance();

  // Any face name draws with the embedded Liberation Sans ("Arial" is metric-compatible with it);
  // style is a TextFontStyle. Null for a size below 1 or above 1000 pixels.
  CachedFont* Find(const std::string& face, int sizePixels, int style);
  size_t Count();

 private:
  FontCache();
  ~FontCache();

  struct Library;
  std::unique_ptr<Library> m_Library;
  std::mutex m_Mutex;
  std::map<std::tuple<std::string, int, int>, std::unique_ptr<CachedFont>> m_Fonts;
};
