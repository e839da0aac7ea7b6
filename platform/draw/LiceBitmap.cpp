/*
 * Keeps an ARGB pixel grid that either owns a vector or points into memory given to Wrap, and
 * draws into it with blits, rectangle and triangle fills and one-pixel lines. Every drawing
 * function first narrows its work to DrawableArea, the bitmap bounds cut by the optional clip, so
 * the inner loops index Row(y) directly with no per-pixel bounds test. A BlendMode weight or a
 * line's alpha becomes an opacity 0..256 through OpacityFromWeight. Each pixel is then either
 * mixed toward the source by MixCopy for kBlendCopy or composited by LiceBlendOver. Copying always
 * yields an owned, tightly packed bitmap, while moving carries over whichever storage the source
 * used.
 */
#include "platform/draw/LiceBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

LiceBitmap::LiceBitmap(int width, int height, uint32_t fill) { Resize(width, height, fill); }

// Nothing is copied: m_Storage stays empty and m_Pixels points at the caller's memory. A rowSpan
// smaller than width is raised to width so rows never overlap; for example Wrap(p, 100, 10, 64)
// uses a span of 100.
LiceBitmap LiceBitmap::Wrap(uint32_t* pixels, int width, int height, int rowSpan) {
  LiceBitmap bitmap;
  if (pixels == nullptr || width <= 0 || height <= 0) return bitmap;
  bitmap.m_Pixels = pixels;
  bitmap.m_Width = width;
  bitmap.m_Height = height;
  bitmap.m_RowSpan = std::max(rowSpan, width);
  return bitmap;
}

LiceBitmap::LiceBitmap(const LiceBitmap& other) { *this = other; }

LiceBitmap& LiceBitmap::operator=(const LiceBitmap& other) {
  if (this == &other) return *this;
  // The copy packs rows tightly, so a wrapped source with rowSpan 128 and width 100 becomes an
  // owned bitmap with rowSpan 100. Rows are copied one at a time because the source's span may
  // differ from its width.
  std::vector<uint32_t> storage(static_cast<size_t>(std::max(other.m_Width, 0)) *
                                static_cast<size_t>(std::max(other.m_Height, 0)));
  for (int y = 0; y < other.m_Height; ++y) {
    std::memcpy(storage.data() + static_cast<size_t>(y) * other.m_Width, other.Row(y),
                sizeof(uint32_t) * other.m_Width);
  }
  m_Storage = std::move(storage);
  // An empty source leaves the storage empty, and then every size is reset to 0 so IsEmpty holds.
  m_Pixels = m_Storage.empty() ? nullptr : m_Storage.data();
  m_Width = m_Pixels ? other.m_Width : 0;
  m_Height = m_Pixels ? other.m_Height : 0;
  m_RowSpan = m_Width;
  return *this;
}

LiceBitmap::LiceBitmap(LiceBitmap&& other) noexcept { *this = std::move(other); }

LiceBitmap& LiceBitmap::operator=(LiceBitmap&& other) noexcept {
  if (this == &other) return *this;
  // A moved vector keeps its buffer, so a pointer into owned storage stays valid.
  m_Storage = std::move(other.m_Storage);
  // For a wrapped source m_Pixels points at outside memory and is passed on as is; for an owned
  // one it points into the buffer now held by m_Storage.
  m_Pixels = other.m_Pixels;
  m_Width = other.m_Width;
  m_Height = other.m_Height;
  m_RowSpan = other.m_RowSpan;
  // The source is left empty and no longer pointing at any memory, so it can be reused or
  // destroyed.
  other.m_Storage.clear();
  other.m_Pixels = nullptr;
  other.m_Width = other.m_Height = other.m_RowSpan = 0;
  return *this;
}

void LiceBitmap::Resize(int width, int height, uint32_t fill) {
  if (width <= 0 || height <= 0) {
    m_Storage.clear();
    m_Pixels = nullptr;
    m_Width = m_Height = m_RowSpan = 0;
    return;
  }
  // assign sets every pixel to fill, and the span becomes the width because owned rows are packed.
  m_Storage.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
  m_Pixels = m_Storage.data();
  m_Width = width;
  m_Height = height;
  m_RowSpan = width;
}

// Coordinates outside the bitmap read 0, which is also what an empty bitmap gives for any point.
uint32_t LiceBitmap::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return 0;
  return Row(y)[x];
}

void LiceBitmap::SetPixel(int x, int y, uint32_t pixel) {
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return;
  Row(y)[x] = pixel;
}

void LiceBitmap::Clear(uint32_t pixel) {
  for (int y = 0; y < m_Height; ++y) std::fill(Row(y), Row(y) + m_Width, pixel);
}

namespace {

// x / 255 rounded, for x in 0 .. 255 * 255.
inline int Div255(int x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// Opacity 0..256 from a weight 0..1; NaN gives 0.
int OpacityFromWeight(float weight) {
  // Written as !(weight > 0) so that NaN, 0 and negatives all give 0. A weight of 0.5 gives
  // lround(128.0) = 128.
  if (!(weight > 0.0f)) return 0;
  if (weight >= 1.0f) return 256;
  return static_cast<int>(std::lround(weight * 256.0f));
}

// Moves each of the four channels, alpha included, opacity256/256 of the way from dst to src. With
// opacity 128, a dst channel of 0 and a src channel of 255 give 0 + ((255 * 128 + 128) >> 8) =
// 128.
inline uint32_t MixCopy(uint32_t dst, uint32_t src, int opacity256) {
  if (opacity256 >= 256) return src;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = static_cast<int>((dst >> shift) & 0xFF);
    const int s = static_cast<int>((src >> shift) & 0xFF);
    const int v = d + (((s - d) * opacity256 + 128) >> 8);
    out |= static_cast<uint32_t>(v & 0xFF) << shift;
  }
  return out;
}

// Copy replaces the pixel, scaled by opacity, without regard to the source's alpha; any other
// method composites with LiceBlendOver.
inline uint32_t Combine(uint32_t dst, uint32_t src, int method, int opacity256) {
  return method == kBlendCopy ? MixCopy(dst, src, opacity256) : LiceBlendOver(dst, src, opacity256);
}

// The area both the bitmap and the optional clip allow.
IntRect DrawableArea(const LiceBitmap& dest, const IntRect* clip) {
  IntRect area = dest.Bounds();
  if (clip != nullptr) area = area.Intersect(*clip);
  return area;
}

// Plot tests each point against area itself because line drawing computes points that may fall
// outside it. It always composites with LiceBlendOver.
inline void Plot(LiceBitmap& dest, const IntRect& area, int x, int y, uint32_t colour, int opacity256) {
  if (opacity256 <= 0 || !area.Contains(x, y)) return;
  uint32_t& pixel = dest.Row(y)[x];
  pixel = LiceBlendOver(pixel, colour, opacity256);
}

// Floor of n / d for d > 0; wide enough for ends anywhere in the int range.
inline int64_t FloorDiv(__int128 n, __int128 d) {
  // C++ division truncates toward zero, so a negative quotient with a remainder is one too high:
  // -7 / 2 gives -3, corrected here to -4.
  __int128 q = n / d;
  if ((n % d != 0) && (n < 0)) --q;
  return static_cast<int64_t>(q);
}

}  // namespace

uint32_t LiceBlendOver(uint32_t dst, uint32_t src, int opacity256) {
  if (opacity256 <= 0) return dst;
  if (opacity256 > 256) opacity256 = 256;
  // Effective source alpha, rounded: alpha 200 at opacity 128 gives (25600 + 128) >> 8 = 100.
  const int sa = (PixelAlpha(src) * opacity256 + 128) >> 8;
  if (sa == 0) return dst;
  const int da = PixelAlpha(dst);
  // An effective alpha of 255 hides the destination, and it arises only at opacity 256 with source
  // alpha 255.
  if (sa == 255) return src | 0xFF000000u;
  // Over an opaque destination the result stays opaque and each channel is a plain weighted mean:
  // sa 100 mixes 100/255 of the source with 155/255 of the destination.
  if (da == 255) {
    const int keep = 255 - sa;
    return MakePixel(255, Div255(PixelRed(src) * sa + PixelRed(dst) * keep),
                     Div255(PixelGreen(src) * sa + PixelGreen(dst) * keep),
                     Div255(PixelBlue(src) * sa + PixelBlue(dst) * keep));
  }
  // General straight-alpha over: the destination's share is weighted by its own alpha.
  const int dw = da * (255 - sa);        // destination weight x 255
  // Worked through with sa 128 and da 128: dw = 128 * 127 = 16256, total = 32640 + 16256 = 48896,
  // and the result alpha is (48896 + 127) / 255 = 192. total is never zero here because sa is at
  // least 1.
  const int total = sa * 255 + dw;       // result alpha x 255
  const int half = total / 2;
  const int r = (PixelRed(src) * sa * 255 + PixelRed(dst) * dw + half) / total;
  const int g = (PixelGreen(src) * sa * 255 + PixelGreen(dst) * dw + half) / total;
  const int b = (PixelBlue(src) * sa * 255 + PixelBlue(dst) * dw + half) / total;
  return MakePixel((total + 127) / 255, r, g, b);
}

void LiceBlit(LiceBitmap& dest, const LiceBitmap& src, int destX, int destY, const IntRect& srcRect,
              const BlendMode& blend, const IntRect* clip) {
  const int opacity = OpacityFromWeight(blend.Weight);
  if (opacity == 0 || src.IsEmpty() || dest.IsEmpty()) return;
  // The second test catches two distinct bitmaps wrapping the same memory. The snapshot owns new
  // storage, so its Pixels differ and the recursive call does not come back here.
  if (&src == &dest || (src.Pixels() == dest.Pixels())) {
    // Overlapping source and destination: draw from a snapshot.
    const LiceBitmap snapshot(src);
    LiceBlit(dest, snapshot, destX, destY, srcRect, blend, clip);
    return;
  }
  const IntRect source = srcRect.Intersect(src.Bounds());
  if (source.IsEmpty()) return;
  // Where the clipped source lands, then what of that may be drawn.
  const int64_t offsetX = static_cast<int64_t>(destX) + (source.Left - srcRect.Left) - source.Left;
  const int64_t offsetY = static_cast<int64_t>(destY) + (source.Top - srcRect.Top) - source.Top;
  const IntRect area = DrawableArea(dest, clip);
  const int64_t left = std::max<int64_t>(source.Left + offsetX, area.Left);
  const int64_t top = std::max<int64_t>(source.Top + offsetY, area.Top);
  const int64_t right = std::min<int64_t>(source.Right + offsetX, area.Right);
  const int64_t bottom = std::min<int64_t>(source.Bottom + offsetY, area.Bottom);
  // Empty when the placed source lies wholly outside the drawable area; past this point every row
  // and column indexes valid pixels in both bitmaps.
  if (left >= right || top >= bottom) return;
  for (int64_t y = top; y < bottom; ++y) {
    uint32_t* out = dest.Row(static_cast<int>(y));
    const uint32_t* in = src.Row(static_cast<int>(y - offsetY));
    for (int64_t x = left; x < right; ++x) {
      out[x] = Combine(out[x], in[x - offsetX], blend.Method, opacity);
    }
  }
}

void LiceBlit(LiceBitmap& dest, const LiceBitmap& src, int destX, int destY, const BlendMode& blend,
              const IntRect* clip) {
  LiceBlit(dest, src, destX, destY, src.Bounds(), blend, clip);
}

void LiceFillRect(LiceBitmap& dest, const IntRect& rect, uint32_t colour, const BlendMode& blend,
                  const IntRect* clip) {
  const int opacity = OpacityFromWeight(blend.Weight);
  const IntRect area = rect.Intersect(DrawableArea(dest, clip));
  if (opacity == 0 || area.IsEmpty()) return;
  for (int y = area.Top; y < area.Bottom; ++y) {
    uint32_t* out = dest.Row(y);
    for (int x = area.Left; x < area.Right; ++x) out[x] = Combine(out[x], colour, blend.Method, opacity);
  }
}

void LiceFillTriangle(LiceBitmap& dest, int x1, int y1, int x2, int y2, int x3, int y3, uint32_t colour,
                      const BlendMode& blend, const IntRect* clip) {
  const int opacity = OpacityFromWeight(blend.Weight);
  if (opacity == 0) return;
  // Doubled coordinates: vertices on even numbers, pixel centres on odd ones, all exact.
  int64_t ax = 2 * int64_t{x1}, ay = 2 * int64_t{y1};
  int64_t bx = 2 * int64_t{x2}, by = 2 * int64_t{y2};
  const int64_t cx = 2 * int64_t{x3}, cy = 2 * int64_t{y3};
  auto cross = [](int64_t px, int64_t py, int64_t qx, int64_t qy, int64_t rx, int64_t ry) {
    return (qx - px) * (ry - py) - (qy - py) * (rx - px);
  };
  // Twice the signed area. Zero means the vertices are collinear and nothing is drawn. A negative
  // value is made positive by swapping two vertices, so a point inside gives a non-negative cross
  // product for every edge.
  int64_t doubledArea = cross(ax, ay, bx, by, cx, cy);
  if (doubledArea == 0) return;
  if (doubledArea < 0) {
    std::swap(ax, bx);
    std::swap(ay, by);
    doubledArea = -doubledArea;
  }
  // With this winding, an edge running right along the top or running up on the left owns the
  // pixel centres that lie exactly on it.
  auto bias = [](int64_t px, int64_t py, int64_t qx, int64_t qy) {
    const bool top = (qy == py) && (qx > px);
    const bool leftEdge = qy < py;
    return (top || leftEdge) ? 0 : -1;
  };
  // A centre exactly on an edge gives a cross product of 0, and the -1 bias rejects it for each
  // edge that does not own it. For the header's example at (0,0), (0,2), (2,2), pixel (0,0) has
  // its centre on the diagonal, which after the swap is not an owning edge, so it stays unfilled.
  const int64_t biasAB = bias(ax, ay, bx, by);
  const int64_t biasBC = bias(bx, by, cx, cy);
  const int64_t biasCA = bias(cx, cy, ax, ay);

  const IntRect area = DrawableArea(dest, clip);
  // A pixel can be filled only when its centre x + 0.5 lies between the smallest and largest
  // vertex x, so the exclusive upper bound is the largest vertex itself, also capped by the area.
  const int64_t minX = std::max<int64_t>(std::min({x1, x2, x3}), area.Left);
  const int64_t maxX = std::min<int64_t>(std::max({x1, x2, x3}), area.Right);
  const int64_t minY = std::max<int64_t>(std::min({y1, y2, y3}), area.Top);
  const int64_t maxY = std::min<int64_t>(std::max({y1, y2, y3}), area.Bottom);
  for (int64_t y = minY; y < maxY; ++y) {
    const int64_t py = 2 * y + 1;
    uint32_t* out = dest.Row(static_cast<int>(y));
    for (int64_t x = minX; x < maxX; ++x) {
      const int64_t px = 2 * x + 1;
      if (cross(ax, ay, bx, by, px, py) + biasAB < 0) continue;
      if (cross(bx, by, cx, cy, px, py) + biasBC < 0) continue;
      if (cross(cx, cy, ax, ay, px, py) + biasCA < 0) continue;
      out[x] = Combine(out[x], colour, blend.Method, opacity);
    }
  }
}

void LICE_DrawLineSegment(LiceBitmap* dest, int x1, int y1, int x2, int y2, uint32_t colour, float alpha,
                          int mode, bool antialias, const IntRect* clip) {
  if (dest == nullptr || dest->IsEmpty()) return;
  const int opacity = OpacityFromWeight(alpha);
  if (opacity == 0) return;
  // Without the flag the colour's alpha byte becomes 255, so only alpha scales the line; with it
  // LiceBlendOver multiplies the colour's alpha by the opacity.
  if ((mode & kLiceModeUseAlpha) == 0) colour |= 0xFF000000u;
  const IntRect area = DrawableArea(*dest, clip);
  if (area.IsEmpty()) return;

  const int64_t dx = int64_t{x2} - x1;
  const int64_t dy = int64_t{y2} - y1;
  // Ties go to x, so a 45-degree line steps along x with one pixel per column.
  const bool alongX = std::llabs(dx) >= std::llabs(dy);
  // Walk the longer axis (major) and place the other one (minor) by exact rounding, so only the
  // part inside the drawable area is visited however far the ends lie outside.
  const int64_t majorStart = alongX ? x1 : y1;
  const int64_t minorStart = alongX ? y1 : x1;
  const int64_t majorDelta = alongX ? dx : dy;
  const int64_t minorDelta = alongX ? dy : dx;
  const int64_t majorLow = alongX ? area.Left : area.Top;
  const int64_t majorHigh = alongX ? area.Right : area.Bottom;  // exclusive
  // from and to are the ends of the major range cut to the area, both inclusive, and the walk
  // always runs upward whichever end came first. A line from x 500 to x -500 across a 100-wide
  // area visits only x 0 to 99.
  const int64_t from = std::max(std::min(majorStart, majorStart + majorDelta), majorLow);
  const int64_t to = std::min(std::max(majorStart, majorStart + majorDelta), majorHigh - 1);
  const int64_t sign = majorDelta < 0 ? -1 : 1;
  const int64_t span = majorDelta * sign;  // |majorDelta|

  for (int64_t major = from; major <= to; ++major) {
    // span is 0 only when both ends are the same point, because the major delta's size is at least
    // the minor one's; that single point is plotted.
    if (span == 0) {
      const int mx = static_cast<int>(alongX ? major : minorStart);
      const int my = static_cast<int>(alongX ? minorStart : major);
      Plot(*dest, area, mx, my, colour, opacity);
      continue;
    }
    const int64_t step = (major - majorStart) * sign;  // 0 .. span from the first end
    if (!antialias) {
      // minor = minorStart + round(step * minorDelta / span), halves rounded up, in 128-bit so the
      // product cannot overflow. From (0,0) to (4,1), step 1 gives floor(6 / 8) = 0, step 2 gives
      // floor(8 / 8) = 1, and step 4 ends at 1.
      const int64_t minor = minorStart + FloorDiv(__int128{2} * step * minorDelta + span, __int128{2} * span);
      // Points beyond the int range are skipped before the narrowing casts; Plot rejects the
      // others that lie outside the area.
      if (minor < INT32_MIN || minor > INT32_MAX) continue;
      const int px = static_cast<int>(alongX ? major : minor);
      const int py = static_cast<int>(alongX ? minor : major);
      Plot(*dest, area, px, py, colour, opacity);
      continue;
    }
    // The exact minor position is split between the two pixels that straddle it: exact 2.25 at
    // opacity 256 gives share lround(0.25 * 256) = 64, so pixel 2 gets 192 and pixel 3 gets 64.
    const double exact = static_cast<double>(minorStart) +
                         static_cast<double>(step) * static_cast<double>(minorDelta) / static_cast<double>(span);
    const double base = std::floor(exact);
    // base is kept below INT32_MAX so that both base and base + 1 fit in an int.
    if (base < INT32_MIN || base >= INT32_MAX) continue;
    const int share = static_cast<int>(std::lround((exact - base) * opacity));
    const int minor = static_cast<int>(base);
    const int m = static_cast<int>(major);
    if (alongX) {
      Plot(*dest, area, m, minor, colour, opacity - share);
      Plot(*dest, area, m, minor + 1, colour, share);
    } else {
      Plot(*dest, area, minor, m, colour, opacity - share);
      Plot(*dest, area, minor + 1, m, colour, share);
    }
  }
}
