// A 32-bit ARGB memory bitmap and the drawing operations on it. Every operation clips to the
// bitmap and, when one is given, to a clip rectangle; nothing is ever written outside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/draw/DrawTypes.h"

class LiceBitmap {
 public:
  LiceBitmap() = default;
  // Owns width x height pixels, all set to fill. Negative sizes give an empty bitmap.
  LiceBitmap(int width, int height, uint32_t fill = 0);
  // Draws into pixels owned by someone else (a window's image buffer); rowSpan is in pixels and
  // the memory must outlive this bitmap. Copies of it own their pixels.
  static LiceBitmap Wrap(uint32_t* pixels, int width, int height, int rowSpan);

  LiceBitmap(const LiceBitmap& other);
  LiceBitmap& operator=(const LiceBitmap& other);
  LiceBitmap(LiceBitmap&& other) noexcept;
  LiceBitmap& operator=(LiceBitmap&& other) noexcept;
  ~LiceBitmap() = default;

  // Owns a new width x height area set to fill; wrapping ends.
  void Resize(int width, int height, uint32_t fill = 0);

  int Width() const { return m_Width; }
  int Height() const { return m_Height; }
  int RowSpan() const { return m_RowSpan; }  // pixels from one row to the next
  bool IsEmpty() const { return m_Width <= 0 || m_Height <= 0; }
  IntRect Bounds() const { return IntRect{0, 0, m_Width, m_Height}; }

  uint32_t* Pixels() { return m_Pixels; }
  const uint32_t* Pixels() const { return m_Pixels; }
  uint32_t* Row(int y) { return m_Pixels + static_cast<std::ptrdiff_t>(y) * m_RowSpan; }
  const uint32_t* Row(int y) const { return m_Pixels + static_cast<std::ptrdiff_t>(y) * m_RowSpan; }

  // 0 outside the bitmap.
  uint32_t GetPixel(int x, int y) const;
  // Ignored outside the bitmap.
  void SetPixel(int x, int y, uint32_t pixel);
  void Clear(uint32_t pixel);

 private:
  std::vector<uint32_t> m_Storage;
  uint32_t* m_Pixels = nullptr;
  int m_Width = 0;
  int m_Height = 0;
  int m_RowSpan = 0;
};

// Line modes: with this flag the colour's own alpha multiplies the alpha argument; without it the
// colour is drawn as if opaque.
constexpr int kLiceModeUseAlpha = 0x10000;

// Source rectangle of src (clipped to src) drawn with its top-left at (destX, destY).
void LiceBlit(LiceBitmap& dest, const LiceBitmap& src, int destX, int destY, const IntRect& srcRect,
              const BlendMode& blend = BlendMode{}, const IntRect* clip = nullptr);
// The whole of src at (destX, destY).
void LiceBlit(LiceBitmap& dest, const LiceBitmap& src, int destX, int destY,
              const BlendMode& blend = BlendMode{}, const IntRect* clip = nullptr);

// Every pixel of rect in colour (0xAARRGGBB): source-over uses the colour's alpha times the weight,
// copy writes the colour itself.
void LiceFillRect(LiceBitmap& dest, const IntRect& rect, uint32_t colour,
                  const BlendMode& blend = BlendMode{}, const IntRect* clip = nullptr);

// Solid triangle. Vertices sit on pixel corners and a pixel is filled when its centre lies inside
// (edges shared by two triangles are filled once), so the triangle (L, T), (L, B), (R, B) fills
// exactly the lower-left half of the rectangle (L, T, R, B).
void LiceFillTriangle(LiceBitmap& dest, int x1, int y1, int x2, int y2, int x3, int y3, uint32_t colour,
                      const BlendMode& blend = BlendMode{}, const IntRect* clip = nullptr);

// A one-pixel line from (x1, y1) to (x2, y2), both ends included. Opacity is alpha (0..1) times
// the colour's alpha when mode has kLiceModeUseAlpha. Without antialiasing each step along the
// longer axis sets one pixel; with it two neighbours share the coverage.
void LICE_DrawLineSegment(LiceBitmap* dest, int x1, int y1, int x2, int y2, uint32_t colour, float alpha,
                          int mode, bool antialias, const IntRect* clip = nullptr);

// Straight-alpha "over" of one pixel: src drawn with opacity 0..256 (256 = its own alpha only).
uint32_t LiceBlendOver(uint32_t dst, uint32_t src, int opacity256);
