#include "platform/draw/FontCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>

#include "platform/draw/DrawTypes.h"
#include "platform/draw/EmbeddedFonts.h"

// FreeType allows one library for many threads when only creating and destroying faces is
// serialised (the cache's lock); each face is used under its own font's lock.
struct FontCache::Library {
  FT_Library Handle = nullptr;
};

struct CachedFont::Impl {
  FT_Face Face = nullptr;
};

CachedFont::~CachedFont() {
  if (m_Impl && m_Impl->Face != nullptr) FT_Done_Face(m_Impl->Face);
}

const GlyphImage& CachedFont::Glyph(uint32_t codepoint, bool mono) {
  const uint64_t key = (uint64_t{codepoint} << 1) | (mono ? 1u : 0u);
  const auto found = m_Glyphs.find(key);
  if (found != m_Glyphs.end()) return found->second;

  GlyphImage& glyph = m_Glyphs[key];
  FT_Face face = m_Impl->Face;
  const FT_UInt index = FT_Get_Char_Index(face, codepoint);
  const FT_Int32 loadFlags = FT_LOAD_DEFAULT | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
  if (FT_Load_Glyph(face, index, loadFlags) != 0) return glyph;
  FT_GlyphSlot slot = face->glyph;
  glyph.Advance = static_cast<int>((slot->advance.x + 32) >> 6);
  if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return glyph;

  const FT_Bitmap& bitmap = slot->bitmap;
  const int width = static_cast<int>(bitmap.width);
  const int height = static_cast<int>(bitmap.rows);
  if (width <= 0 || height <= 0 || bitmap.buffer == nullptr) return glyph;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return glyph;
  glyph.Left = slot->bitmap_left;
  glyph.Top = slot->bitmap_top;
  glyph.Width = width;
  glyph.Height = height;
  glyph.Coverage.assign(static_cast<size_t>(width) * height, 0);
  const int pitch = std::abs(bitmap.pitch);
  for (int y = 0; y < height; ++y) {
    // A negative pitch stores the rows from the bottom up.
    const unsigned char* row = bitmap.buffer + static_cast<size_t>(bitmap.pitch >= 0 ? y : height - 1 - y) * pitch;
    uint8_t* out = glyph.Coverage.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      } else {
        const int levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
        out[x] = static_cast<uint8_t>(levels == 255 ? row[x] : (row[x] * 255 + levels / 2) / levels);
      }
    }
  }
  return glyph;
}

namespace {

// One family is embedded, and every face name draws with it: "Arial", which the styles name, has
// the same metrics as Liberation Sans, and any other name is better drawn than dropped.
std::string FamilyFor(const std::string&) { return "Liberation Sans"; }

}  // namespace

FontCache& FontCache::Instance() {
  static FontCache cache;
  return cache;
}

FontCache::FontCache() : m_Library(std::make_unique<Library>()) {
  if (FT_Init_FreeType(&m_Library->Handle) != 0) m_Library->Handle = nullptr;
}

FontCache::~FontCache() {
  m_Fonts.clear();
  if (m_Library->Handle != nullptr) FT_Done_FreeType(m_Library->Handle);
}

CachedFont* FontCache::Find(const std::string& face, int sizePixels, int style) {
  if (sizePixels < 1 || sizePixels > 1000) return nullptr;
  style &= kTextStyleBoldItalic;
  const auto key = std::make_tuple(FamilyFor(face), sizePixels, style);

  std::lock_guard<std::mutex> lock(m_Mutex);
  const auto found = m_Fonts.find(key);
  if (found != m_Fonts.end()) return found->second.get();
  if (m_Library->Handle == nullptr) return nullptr;

  const bool bold = (style & kTextStyleBold) != 0;
  const unsigned char* data = bold ? kLiberationSansBold : kLiberationSansRegular;
  const size_t size = bold ? kLiberationSansBoldSize : kLiberationSansRegularSize;
  FT_Face ftFace = nullptr;
  if (FT_New_Memory_Face(m_Library->Handle, data, static_cast<FT_Long>(size), 0, &ftFace) != 0) return nullptr;

  // The size is the line height (ascent plus descent), as a positive desktop font height is.
  FT_Size_RequestRec request{};
  request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
  request.width = 0;
  request.height = static_cast<FT_Long>(sizePixels) * 64;
  if (FT_Request_Size(ftFace, &request) != 0) {
    FT_Done_Face(ftFace);
    return nullptr;
  }
  if ((style & kTextStyleItalic) != 0) {
    // No italic file is embedded: slant the upright outlines by about 12 degrees.
    FT_Matrix shear{0x10000, 0x3800, 0, 0x10000};
    FT_Set_Transform(ftFace, &shear, nullptr);
  }

  std::unique_ptr<CachedFont> font(new CachedFont());
  font->m_Impl = std::make_unique<CachedFont::Impl>();
  font->m_Impl->Face = ftFace;
  font->m_LineHeight = sizePixels;
  const double unitsTall = static_cast<double>(ftFace->ascender) - static_cast<double>(ftFace->descender);
  font->m_Ascent = unitsTall > 0.0 ? static_cast<int>(std::lround(sizePixels * ftFace->ascender / unitsTall))
                                   : sizePixels;
  CachedFont* result = font.get();
  m_Fonts.emplace(key, std::move(font));
  return result;
}

size_t FontCache::Count() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Fonts.size();
}
