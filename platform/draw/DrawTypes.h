// Plain records shared by the drawing kit and the editor framework: pixels, colours, rectangles,
// blend modes and text styles.
#pragma once

#include <cstdint>
#include <string>

// Pixels are 0xAARRGGBB in a uint32_t, not premultiplied.
constexpr uint32_t MakePixel(int alpha, int red, int green, int blue) {
  return (static_cast<uint32_t>(alpha & 0xFF) << 24) | (static_cast<uint32_t>(red & 0xFF) << 16) |
         (static_cast<uint32_t>(green & 0xFF) << 8) | static_cast<uint32_t>(blue & 0xFF);
}
constexpr int PixelAlpha(uint32_t pixel) { return static_cast<int>(pixel >> 24); }
constexpr int PixelRed(uint32_t pixel) { return static_cast<int>((pixel >> 16) & 0xFF); }
constexpr int PixelGreen(uint32_t pixel) { return static_cast<int>((pixel >> 8) & 0xFF); }
constexpr int PixelBlue(uint32_t pixel) { return static_cast<int>(pixel & 0xFF); }

// A colour as {alpha, red, green, blue}, each 0..255 (values outside are clamped when converted).
struct ArgbColor {
  int Alpha = 255;
  int Red = 0;
  int Green = 0;
  int Blue = 0;

  constexpr uint32_t ToPixel() const {
    return MakePixel(Clamp(Alpha), Clamp(Red), Clamp(Green), Clamp(Blue));
  }
  static constexpr ArgbColor FromPixel(uint32_t pixel) {
    return ArgbColor{PixelAlpha(pixel), PixelRed(pixel), PixelGreen(pixel), PixelBlue(pixel)};
  }
  constexpr bool operator==(const ArgbColor&) const = default;

 private:
  static constexpr int Clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
};

// Pixel rectangle; Right and Bottom are exclusive, so the width is Right - Left.
struct IntRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  constexpr bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  constexpr bool Intersects(const IntRect& o) const {
    return !IsEmpty() && !o.IsEmpty() && Left < o.Right && o.Left < Right && Top < o.Bottom && o.Top < Bottom;
  }
  // The common area; an empty rectangle (all zero) when they do not overlap.
  constexpr IntRect Intersect(const IntRect& o) const {
    if (!Intersects(o)) return IntRect{};
    return IntRect{Left > o.Left ? Left : o.Left, Top > o.Top ? Top : o.Top,
                   Right < o.Right ? Right : o.Right, Bottom < o.Bottom ? Bottom : o.Bottom};
  }
  // The smallest rectangle holding both; an empty side is ignored.
  constexpr IntRect Union(const IntRect& o) const {
    if (IsEmpty()) return o;
    if (o.IsEmpty()) return *this;
    return IntRect{Left < o.Left ? Left : o.Left, Top < o.Top ? Top : o.Top,
                   Right > o.Right ? Right : o.Right, Bottom > o.Bottom ? Bottom : o.Bottom};
  }
  constexpr bool operator==(const IntRect&) const = default;
};

// How a bitmap, rectangle or triangle meets what is already on the surface.
enum BlendMethod : int {
  kBlendSourceOver = 0,  // source over destination with the source's alpha
  kBlendCopy = 1,        // the source replaces the destination, alpha included
};

struct BlendMode {
  int Method = kBlendSourceOver;  // a BlendMethod; unknown methods draw as source-over
  float Weight = 1.0f;            // extra opacity, 0..1 (clamped; NaN draws nothing)
};

enum TextAlignment : int { kTextAlignLeft = 0, kTextAlignCentre = 1, kTextAlignRight = 2 };
enum TextFontStyle : int { kTextStyleNormal = 0, kTextStyleBold = 1, kTextStyleItalic = 2, kTextStyleBoldItalic = 3 };
// Only this quality draws without antialiasing; every other value is antialiased.
constexpr int kTextQualityNonAntialiased = 1;

// A font and how text is laid out with it. Size is the line height in pixels (ascent plus
// descent), as a positive font height is on the desktop the styles were designed on.
struct TextStyle {
  std::string Font = "Arial";                      // face name; "Arial" draws as the embedded Liberation Sans
  int Size = 14;                                   // pixels
  ArgbColor Color{255, 0, 0, 0};                   // its alpha is honoured
  int Style = kTextStyleNormal;                    // a TextFontStyle
  int Alignment = kTextAlignCentre;                // a TextAlignment, inside the text rectangle
  int Orientation = 0;                             // tenths of a degree; text is drawn horizontally
  int Quality = 0;                                 // kTextQualityNonAntialiased or antialiased
  ArgbColor EntryBackground{255, 255, 255, 255};   // text-entry field background
  ArgbColor EntryForeground{255, 0, 0, 0};         // text-entry field text
};
