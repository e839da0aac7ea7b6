/*
 * Tests the drawing kit's LiceBitmap and its operations: pixel blending, blits, filled rectangles
 * and triangles, plain and antialiased lines, text, clip rectangles, and copy and move rules.
 * Pixels are 32-bit ARGB built with MakePixel(alpha, red, green, blue). Most tests either draw
 * onto a GuardedSurface, whose border exposes any write outside the surface, or compare the set of
 * changed pixels against an exact expected set.
 */
#include "platform/draw/LiceBitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/draw/TextRenderer.h"
#include "tests/unit/draw/DrawTestSupport.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Channels may differ by one from the exact value (integer rounding).
void ExpectPixelNear(uint32_t actual, uint32_t expected, const std::string& what) {
  // Signed differences per channel; alpha, red, green and blue may each be off by one.
  const int diffs[4] = {PixelAlpha(actual) - PixelAlpha(expected), PixelRed(actual) - PixelRed(expected),
                        PixelGreen(actual) - PixelGreen(expected), PixelBlue(actual) - PixelBlue(expected)};
  for (int d : diffs) EXPECT_LE(std::abs(d), 1) << what << std::hex << ": got " << actual << " want " << expected;
}

// Coordinates of every pixel that no longer has the background colour.
std::set<std::pair<int, int>> SetPixels(const LiceBitmap& bitmap, uint32_t background) {
  std::set<std::pair<int, int>> pixels;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      if (bitmap.GetPixel(x, y) != background) pixels.insert({x, y});
  return pixels;
}

}  // namespace

TEST(LiceBitmapTest, BlendModesOnSinglePixels) {
  struct Case {
    const char* name;
    uint32_t dst;
    uint32_t src;
    BlendMode blend;
    uint32_t expected;
  };
  const float nan = std::nanf("");
  // Each case runs as a 1 × 1 blit and as a 1 × 1 fill, and both must give the same pixel. In
  // "half over half alpha" the result alpha is 128 + 128 × (1 − 128/255) ≈ 192 and red is 255 ×
  // 0.502 / 0.753 ≈ 170. So colours are divided by the resulting alpha, not kept premultiplied.
  const Case cases[] = {
      {"copy keeps the source's alpha", kBlack, 0x80112233u, {kBlendCopy, 1.0f}, 0x80112233u},
      {"copy at half weight mixes every channel", MakePixel(255, 0, 0, 0), MakePixel(55, 200, 100, 50),
       {kBlendCopy, 0.5f}, MakePixel(155, 100, 50, 25)},
      {"over with an opaque source replaces", 0xFF0000FFu, 0xFFFF0000u, {kBlendSourceOver, 1.0f}, 0xFFFF0000u},
      {"over with half alpha", 0xFF0000FFu, 0x80FF0000u, {kBlendSourceOver, 1.0f}, MakePixel(255, 128, 0, 127)},
      {"weight scales an opaque source", 0xFF000000u, 0xFFC86432u, {kBlendSourceOver, 0.5f},
       MakePixel(255, 100, 50, 25)},
      {"weight and alpha multiply", 0xFF000000u, 0x80FFFFFFu, {kBlendSourceOver, 0.5f}, MakePixel(255, 64, 64, 64)},
      {"transparent source changes nothing", 0xFF203040u, 0x00FFFFFFu, {kBlendSourceOver, 1.0f}, 0xFF203040u},
      {"over a transparent destination keeps the source colour", 0x00000000u, 0x80FF8040u,
       {kBlendSourceOver, 1.0f}, 0x80FF8040u},
      {"half over half alpha", 0x800000FFu, 0x80FF0000u, {kBlendSourceOver, 1.0f}, MakePixel(192, 170, 0, 85)},
      {"weight 0 draws nothing", 0xFF203040u, 0xFFFFFFFFu, {kBlendSourceOver, 0.0f}, 0xFF203040u},
      {"NaN weight draws nothing", 0xFF203040u, 0xFFFFFFFFu, {kBlendCopy, nan}, 0xFF203040u},
      {"weight above 1 is 1", 0xFF203040u, 0x80FFFFFFu, {kBlendCopy, 7.0f}, 0x80FFFFFFu},
      {"unknown method draws as over", 0xFF0000FFu, 0x80FF0000u, {42, 1.0f}, MakePixel(255, 128, 0, 127)},
  };
  // In "weight and alpha multiply" the source counts with 128/255 × 0.5 ≈ 0.25, so white over
  // black gives 64 in each colour.
  for (const Case& c : cases) {
    LiceBitmap src(1, 1, c.src);
    LiceBitmap blitDest(1, 1, c.dst);
    LiceBlit(blitDest, src, 0, 0, c.blend);
    ExpectPixelNear(blitDest.GetPixel(0, 0), c.expected, std::string(c.name) + " (blit)");
    LiceBitmap fillDest(1, 1, c.dst);
    LiceFillRect(fillDest, IntRect{0, 0, 1, 1}, c.src, c.blend);
    ExpectPixelNear(fillDest.GetPixel(0, 0), c.expected, std::string(c.name) + " (fill)");
  }
}

TEST(LiceBitmapTest, BlitTakesTheSourceRectangleToTheDestinationPoint) {
  LiceBitmap src(4, 4);
  // Each source pixel encodes its own position as red = x and green = y, so a copied pixel shows
  // where it came from.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.SetPixel(x, y, MakePixel(255, x, y, 7));
  GuardedSurface dest(6, 6, kBlack);
  // The 2 × 2 source rectangle from (1, 2) to (3, 4), right and bottom exclusive, lands with its
  // corner at (3, 1): destination (3, 1) gets source (1, 2), and (4, 2) gets (2, 3).
  LiceBlit(dest.Surface(), src, 3, 1, IntRect{1, 2, 3, 4}, BlendMode{kBlendCopy, 1.0f});
  EXPECT_EQ(dest.Surface().GetPixel(3, 1), MakePixel(255, 1, 2, 7));
  EXPECT_EQ(dest.Surface().GetPixel(4, 2), MakePixel(255, 2, 3, 7));
  EXPECT_EQ(dest.CountChanged(kBlack), 4);
  // A source rectangle reaching past the source only draws what exists.
  LiceBlit(dest.Surface(), src, 0, 0, IntRect{-2, -2, 1, 1}, BlendMode{kBlendCopy, 1.0f});
  // The rectangle starts at (−2, −2) and is placed at (0, 0), so only source (0, 0) exists, and it
  // lands at (2, 2), the one newly changed pixel.
  EXPECT_EQ(dest.Surface().GetPixel(2, 2), MakePixel(255, 0, 0, 7));
  EXPECT_EQ(dest.Surface().GetPixel(1, 1), kBlack);
  EXPECT_EQ(dest.CountChanged(kBlack), 5);
  EXPECT_TRUE(dest.GuardIntact());
}

TEST(LiceBitmapTest, NothingIsWrittenOutsideTheSurfaceAtAnyEdge) {
  const LiceBitmap source(6, 6, kWhite);
  TextStyle text;
  text.Color = ArgbColor{255, 255, 255, 255};
  text.Size = 14;
  text.Alignment = kTextAlignLeft;
  using Draw = std::function<void(LiceBitmap&, int, int)>;  // draws a shape of about 6 x 6 at (x, y)
  const std::pair<const char*, Draw> operations[] = {
      {"fill", [](LiceBitmap& b, int x, int y) { LiceFillRect(b, IntRect{x, y, x + 6, y + 6}, kWhite); }},
      {"blit", [&](LiceBitmap& b, int x, int y) { LiceBlit(b, source, x, y); }},
      {"triangle", [](LiceBitmap& b, int x, int y) { LiceFillTriangle(b, x, y, x + 8, y, x, y + 8, kWhite); }},
      {"line", [](LiceBitmap& b, int x, int y) { LICE_DrawLineSegment(&b, x, y, x + 6, y + 5, kWhite, 1.0f, 0, false); }},
      {"antialiased line",
       [](LiceBitmap& b, int x, int y) { LICE_DrawLineSegment(&b, x, y + 1, x + 6, y + 5, kWhite, 1.0f, 0, true); }},
      {"text", [&](LiceBitmap& b, int x, int y) { TextRenderer::Render(b, "WM", text, IntRect{x, y - 2, x + 6, y + 6}); }},
  };
  // Each place puts part of the roughly 6 × 6 shape past one edge or corner of a 10 × 10 surface;
  // something must be drawn inside and nothing on the guard.
  const std::pair<const char*, std::pair<int, int>> places[] = {
      {"left", {-3, 2}}, {"right", {7, 2}}, {"top", {2, -3}}, {"bottom", {2, 7}},
      {"top-left", {-3, -3}}, {"bottom-right", {7, 7}},
  };
  for (const auto& [opName, draw] : operations) {
    for (const auto& [placeName, at] : places) {
      GuardedSurface surface(10, 10, kBlack);
      draw(surface.Surface(), at.first, at.second);
      EXPECT_TRUE(surface.GuardIntact()) << opName << " at the " << placeName << " edge";
      EXPECT_GT(surface.CountChanged(kBlack), 0) << opName << " at the " << placeName << " edge drew nothing";
    }
    GuardedSurface away(10, 10, kBlack);
    // Far outside the surface, every operation must draw nothing at all.
    draw(away.Surface(), 40, -40);
    EXPECT_TRUE(away.GuardIntact()) << opName << " far outside";
    EXPECT_EQ(away.CountChanged(kBlack), 0) << opName << " far outside";
  }
}

TEST(LiceBitmapTest, ClipRectangleLimitsEveryOperation) {
  // Clip from (2, 3) to (6, 7); every operation covers the whole surface, so exactly the clip's
  // pixels must turn white.
  const IntRect clip{2, 3, 6, 7};
  const LiceBitmap source(10, 10, kWhite);
  const std::function<void(LiceBitmap&)> operations[] = {
      [&](LiceBitmap& b) { LiceFillRect(b, IntRect{0, 0, 10, 10}, kWhite, BlendMode{}, &clip); },
      [&](LiceBitmap& b) { LiceBlit(b, source, 0, 0, BlendMode{}, &clip); },
      [&](LiceBitmap& b) { LiceFillTriangle(b, -10, -10, 30, -10, -10, 30, kWhite, BlendMode{}, &clip); },
      [&](LiceBitmap& b) {
        for (int y = 0; y < 10; ++y) LICE_DrawLineSegment(&b, -5, y, 15, y, kWhite, 1.0f, 0, false, &clip);
      },
  };
  for (const auto& draw : operations) {
    GuardedSurface surface(10, 10, kBlack);
    draw(surface.Surface());
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x)
        EXPECT_EQ(surface.Surface().GetPixel(x, y), clip.Contains(x, y) ? kWhite : kBlack) << x << "," << y;
  }
}

TEST(LiceBitmapTest, TriangleFillsPixelsWhoseCentreIsInside) {
  // Vertices on pixel corners: the hypotenuse's centres (x + y = 3) lie on its edge, which the
  // triangle does not own.
  const std::set<std::pair<int, int>> expected{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}};
  // All six vertex orders must give the same pixels, so winding makes no difference.
  const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  const int vx[3] = {0, 4, 0};
  const int vy[3] = {0, 0, 4};
  for (const auto& o : orders) {
    LiceBitmap b(6, 6, kBlack);
    LiceFillTriangle(b, vx[o[0]], vy[o[0]], vx[o[1]], vy[o[1]], vx[o[2]], vy[o[2]], kWhite);
    EXPECT_EQ(SetPixels(b, kBlack), expected) << "vertex order " << o[0] << o[1] << o[2];
  }
  LiceBitmap flat(6, 6, kBlack);
  // Three collinear points enclose no area and fill nothing.
  LiceFillTriangle(flat, 0, 0, 2, 2, 4, 4, kWhite);
  EXPECT_TRUE(SetPixels(flat, kBlack).empty());
}

TEST(LiceBitmapTest, TrianglesSharingAnEdgeCoverEachPixelOnce) {
  // The level eye's two halves of an 88 x 44 view.
  const int l = 0, t = 0, r = 88, b = 44;
  LiceBitmap lower(88, 44, kBlack);
  LiceBitmap upper(88, 44, kBlack);
  LiceFillTriangle(lower, l, t, l, b, r, b, kWhite);
  // The two triangles share the diagonal from (0, 0) to (88, 44); each pixel must belong to
  // exactly one, and the lower one gets exactly half, 1936.
  LiceFillTriangle(upper, l, t, r, t, r, b, kWhite);
  int lowerCount = 0;
  for (int y = 0; y < 44; ++y) {
    for (int x = 0; x < 88; ++x) {
      const bool inLower = lower.GetPixel(x, y) == kWhite;
      EXPECT_NE(inLower, upper.GetPixel(x, y) == kWhite) << x << "," << y;
      lowerCount += inLower;
    }
  }
  EXPECT_EQ(lowerCount, 88 * 44 / 2);
}

TEST(LiceBitmapTest, LineSegmentsSetOnePixelPerStepIncludingBothEnds) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    std::set<std::pair<int, int>> expected;
  };
  // Both endpoints are set, with one pixel per step along the longer axis. "shallow" from (0, 0)
  // to (6, 2) sets seven pixels, one per column, stepping down at x = 2 and x = 5.
  const Case cases[] = {
      {"horizontal", 1, 2, 5, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}},
      {"vertical upwards", 3, 5, 3, 2, {{3, 2}, {3, 3}, {3, 4}, {3, 5}}},
      {"diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"shallow", 0, 0, 6, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
      {"steep backwards", 2, 4, 1, 1, {{2, 4}, {2, 3}, {1, 2}, {1, 1}}},
      {"single point", 4, 4, 4, 4, {{4, 4}}},
  };
  for (const Case& c : cases) {
    LiceBitmap b(7, 7, kBlack);
    LICE_DrawLineSegment(&b, c.x1, c.y1, c.x2, c.y2, kWhite, 1.0f, kLiceModeUseAlpha, false);
    EXPECT_EQ(SetPixels(b, kBlack), c.expected) << c.name;
  }
}

TEST(LiceBitmapTest, LineOpacityFollowsModeAndAlpha) {
  const uint32_t grey = MakePixel(127, 255, 255, 255);  // half-transparent white
  struct Case {
    int mode;
    float alpha;
    int expectedRed;
  };
  // Red over black measures the applied opacity. With the flag it is the colour's 127/255 times
  // alpha, so 0.5 gives about 64; without the flag only alpha counts, so 0.5 gives 128.
  const Case cases[] = {
      {kLiceModeUseAlpha, 1.0f, 127},  // the colour's own alpha
      {0, 1.0f, 255},                  // without the flag the colour is opaque
      {kLiceModeUseAlpha, 0.5f, 64},   // both together
      {0, 0.5f, 128},
      {kLiceModeUseAlpha, 0.0f, 0},
  };
  for (const Case& c : cases) {
    LiceBitmap b(3, 1, kBlack);
    LICE_DrawLineSegment(&b, 0, 0, 2, 0, grey, c.alpha, c.mode, false);
    EXPECT_NEAR(PixelRed(b.GetPixel(1, 0)), c.expectedRed, 1) << "mode " << c.mode << " alpha " << c.alpha;
    // The opaque destination keeps alpha 255 in every mode.
    EXPECT_EQ(PixelAlpha(b.GetPixel(1, 0)), 255);
  }
}

TEST(LiceBitmapTest, AntialiasedLineSharesCoverageBetweenNeighbours) {
  LiceBitmap b(9, 4, kBlack);
  // The line climbs one row over eight columns; at column 4 it lies midway between rows 1 and 2,
  // so both must be lit.
  LICE_DrawLineSegment(&b, 0, 1, 8, 2, kWhite, 1.0f, 0, true);
  for (int x = 0; x <= 8; ++x) {
    // Each column's red summed over all rows must be about one full pixel, 255, so coverage is
    // shared between neighbours, neither lost nor doubled.
    int total = 0;
    for (int y = 0; y < 4; ++y) total += PixelRed(b.GetPixel(x, y));
    EXPECT_NEAR(total, 255, 2) << "column " << x;
  }
  EXPECT_GT(PixelRed(b.GetPixel(4, 1)), 0);
  EXPECT_GT(PixelRed(b.GetPixel(4, 2)), 0);
}

TEST(LiceBitmapTest, LinesWithEndsFarOutsideAreClippedExactly) {
  GuardedSurface surface(10, 10, kBlack);
  // Ends at the integer limits and a million pixels out must still clip to exactly row 4 and the
  // diagonal: 10 + 10 − 1 = 19 pixels, as both share (4, 4).
  LICE_DrawLineSegment(&surface.Surface(), INT_MIN, 4, INT_MAX, 4, kWhite, 1.0f, 0, false);
  LICE_DrawLineSegment(&surface.Surface(), -1000000, -1000000, 1000000, 1000000, kWhite, 1.0f, 0, false);
  EXPECT_TRUE(surface.GuardIntact());
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(surface.Surface().GetPixel(x, 4), kWhite);
    EXPECT_EQ(surface.Surface().GetPixel(x, x), kWhite);
  }
  EXPECT_EQ(surface.CountChanged(kBlack), 19);
}

TEST(LiceBitmapTest, CopiesOwnTheirPixelsAndMovesLeaveAnEmptyBitmap) {
  std::vector<uint32_t> memory(4 * 3, kBlack);
  // A 3 × 3 view of memory whose rows lie 4 pixels apart, so (2, 1) is memory[1 × 4 + 2].
  LiceBitmap wrapped = LiceBitmap::Wrap(memory.data(), 3, 3, 4);
  wrapped.SetPixel(2, 1, kWhite);
  EXPECT_EQ(memory[1 * 4 + 2], kWhite);
  // A copy gets its own packed pixels with row span 3, so writing to it leaves the wrapped memory
  // unchanged.
  LiceBitmap copy(wrapped);
  copy.SetPixel(0, 0, kWhite);
  EXPECT_EQ(memory[0], kBlack);
  EXPECT_EQ(copy.RowSpan(), 3);
  EXPECT_EQ(copy.GetPixel(2, 1), kWhite);
  LiceBitmap moved(std::move(copy));
  EXPECT_TRUE(copy.IsEmpty());  // NOLINT(bugprone-use-after-move): the moved-from state is specified
  EXPECT_EQ(moved.GetPixel(0, 0), kWhite);
  // Reading outside the bitmap answers 0, and a negative width makes an empty bitmap.
  EXPECT_EQ(moved.GetPixel(-1, 0), 0u);
  EXPECT_TRUE(LiceBitmap(-3, 5).IsEmpty());
}

TEST(LiceBitmapTest, BlitOntoItselfReadsTheOriginalPixels) {
  LiceBitmap b(4, 1);
  for (int x = 0; x < 4; ++x) b.SetPixel(x, 0, MakePixel(255, x, 0, 0));
  // Shifts the row one pixel right onto itself; each pixel must get its left neighbour's original
  // value, so the overlap must be read before it is overwritten.
  LiceBlit(b, b, 1, 0, IntRect{0, 0, 3, 1}, BlendMode{kBlendCopy, 1.0f});
  for (int x = 1; x < 4; ++x) EXPECT_EQ(PixelRed(b.GetPixel(x, 0)), x - 1);
}
