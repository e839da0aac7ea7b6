/*
 * Checks TextRenderer by drawing onto opaque black bitmaps and inspecting the pixels that changed.
 * It covers two-level drawing for the non-antialiased quality, measured widths and line counts
 * against the drawn ink, top alignment and newline spacing, and horizontal alignment without
 * clipping. It also covers colour alpha, refusals for empty text and zero size, equal results for
 * UTF-8 and Latin-1 bytes, font sharing in FontCache, and identical output from two threads.
 * InkBox, Colours and SamePixels reduce a bitmap to a bounding box, a set of colours or an
 * equality, so each test can state its expectation directly.
 */
#include "platform/draw/TextRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "platform/draw/FontCache.h"
#include "tests/unit/draw/DrawTestSupport.h"

namespace {

// Every test bitmap starts filled with this value, so any other value counts as ink.
constexpr uint32_t kBlack = 0xFF000000u;

TextStyle LabelStyle() {
  TextStyle style;
  style.Size = 13;
  style.Color = ArgbColor{255, 255, 255, 255};
  style.Alignment = kTextAlignCentre;
  // Size 13 and two-level quality keep the ink countable: each pixel is either background or the
  // full text colour.
  style.Quality = kTextQualityNonAntialiased;
  return style;
}

// Bounding box of the pixels that differ from the background; empty when none do.
IntRect InkBox(const LiceBitmap& bitmap, uint32_t background = kBlack) {
  // Each differing pixel adds a one-pixel box with exclusive right and bottom, so ink at x = 3 and
  // x = 7 on one row gives Left 3 and Right 8.
  IntRect box;
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      if (bitmap.GetPixel(x, y) == background) continue;
      box = box.Union(IntRect{x, y, x + 1, y + 1});
    }
  }
  return box;
}

std::set<uint32_t> Colours(const LiceBitmap& bitmap) {
  std::set<uint32_t> colours;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) colours.insert(bitmap.GetPixel(x, y));
  return colours;
}

bool SamePixels(const LiceBitmap& a, const LiceBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

}  // namespace

TEST(TextRendererTest, QualityOneDrawsWithTwoLevelsOthersAntialias) {
  TextStyle style = LabelStyle();
  LiceBitmap mono(140, 20, kBlack);
  ASSERT_TRUE(TextRenderer::Render(mono, "Reso/BW Cutoff 808", style, IntRect{0, 2, 140, 18}));
  // Exactly two colours means no edge pixel is blended between the text and the background.
  EXPECT_EQ(Colours(mono), (std::set<uint32_t>{kBlack, 0xFFFFFFFFu}));

  style.Quality = 0;
  LiceBitmap smooth(140, 20, kBlack);
  ASSERT_TRUE(TextRenderer::Render(smooth, "Reso/BW Cutoff 808", style, IntRect{0, 2, 140, 18}));
  // More than eight distinct values shows intermediate shades along the glyph edges.
  EXPECT_GT(Colours(smooth).size(), 8u);
}

TEST(TextRendererTest, MeasuredWidthIsSaneStableAndMatchesTheInk) {
  const TextStyle style = LabelStyle();
  const char* text = "MAXIMUM AUDIO LEVEL: -oo dB";
  const TextExtent extent = TextRenderer::Measure(text, style);
  // About 0.6 of the font size per character, as in the face the styles were designed with.
  EXPECT_GT(extent.Width, 150);
  EXPECT_LT(extent.Width, 230);
  EXPECT_EQ(extent.Lines, 1);
  // One line at size 13 is 13 pixels high, the line height that later tests step by.
  EXPECT_EQ(extent.Height, 13);
  // Measuring again must give the same width, so the result does not drift between calls.
  EXPECT_EQ(TextRenderer::Measure(text, style).Width, extent.Width);

  TextStyle left = style;
  left.Alignment = kTextAlignLeft;
  LiceBitmap bitmap(260, 20, kBlack);
  TextRenderer::Render(bitmap, text, left, IntRect{10, 2, 250, 18});
  const IntRect ink = InkBox(bitmap);
  // Ink can start or end a pixel or two inside the advance width, so three pixels of slack are
  // allowed.
  EXPECT_NEAR(ink.Width(), extent.Width, 3);

  TextStyle bold = style;
  bold.Style = kTextStyleBold;
  EXPECT_GT(TextRenderer::Measure(text, bold).Width, extent.Width);
  TextStyle bigger = style;
  bigger.Size = 26;
  // Doubling the size should roughly double the width; extent.Width / 8 is integer division, about
  // 12% of the width.
  EXPECT_NEAR(TextRenderer::Measure(text, bigger).Width, 2 * extent.Width, extent.Width / 8);
}

TEST(TextRendererTest, TextIsTopAlignedAndANewlineStartsASecondLine) {
  const TextStyle style = LabelStyle();
  const TextExtent extent = TextRenderer::Measure("Attack\nDecay", style);
  EXPECT_EQ(extent.Lines, 2);
  // Two lines take twice the line height, and the width is that of the wider line, not the sum.
  EXPECT_EQ(extent.Height, 2 * TextRenderer::LineHeight(style));
  EXPECT_EQ(extent.Width, std::max(TextRenderer::Measure("Attack", style).Width,
                                   TextRenderer::Measure("Decay", style).Width));

  LiceBitmap one(80, 40, kBlack);
  TextRenderer::Render(one, "HH", style, IntRect{0, 5, 80, 21});
  const IntRect first = InkBox(one);
  EXPECT_GE(first.Top, 5);
  EXPECT_LE(first.Top, 5 + 4);  // capitals start just below the line's top
  EXPECT_LE(first.Bottom, 5 + 13);

  LiceBitmap two(80, 40, kBlack);
  TextRenderer::Render(two, "HH\nHH", style, IntRect{0, 5, 80, 21});
  const IntRect both = InkBox(two);
  EXPECT_EQ(both.Top, first.Top);
  // The second line is the first moved down by exactly one line height of 13 pixels, so line
  // spacing adds no gap of its own.
  EXPECT_EQ(both.Bottom, first.Bottom + 13);
  int emptyRowsBetween = 0;
  // The rows from the first line's ink bottom to where the second line's capitals begin (first.Top
  // + 13) must include a blank row, so the two lines do not touch.
  for (int y = first.Bottom; y < first.Top + 13; ++y) {
    bool blank = true;
    for (int x = 0; x < 80; ++x) blank = blank && two.GetPixel(x, y) == kBlack;
    emptyRowsBetween += blank;
  }
  EXPECT_GT(emptyRowsBetween, 0);
}

TEST(TextRendererTest, LinesAlignInsideTheRectangleButAreNotClippedToIt) {
  struct Case {
    int alignment;
    int expectedLeft;    // -1: not checked
    int expectedRight;   // exclusive; -1: not checked
    int expectedCentre;  // -1: not checked
  };
  const IntRect rect{20, 2, 120, 18};
  // Rect 20..120 gives left edge 20, exclusive right edge 120 and centre (20 + 120) / 2 = 70; each
  // case checks only its own edge, within 2 pixels for side bearings.
  const Case cases[] = {{kTextAlignLeft, 20, -1, -1}, {kTextAlignCentre, -1, -1, 70}, {kTextAlignRight, -1, 120, -1}};
  for (const Case& c : cases) {
    TextStyle style = LabelStyle();
    style.Alignment = c.alignment;
    LiceBitmap bitmap(140, 20, kBlack);
    TextRenderer::Render(bitmap, "Sustain", style, rect);
    const IntRect ink = InkBox(bitmap);
    if (c.expectedLeft >= 0) {
      EXPECT_NEAR(ink.Left, c.expectedLeft, 2) << "alignment " << c.alignment;
    }
    if (c.expectedRight >= 0) {
      EXPECT_NEAR(ink.Right, c.expectedRight, 2) << "alignment " << c.alignment;
    }
    if (c.expectedCentre >= 0) {
      EXPECT_NEAR((ink.Left + ink.Right) / 2, c.expectedCentre, 2) << "centre";
    }
  }
  // Centred in a narrow rectangle, a long text runs out on both sides.
  LiceBitmap wide(200, 20, kBlack);
  // The rect spans 95..105 with centre 100, and the text is far wider than 10 pixels, so ink
  // reaching past 60 and 140 shows the line centred on 100 and drawn beyond the rect.
  TextRenderer::Render(wide, "HOST SAMPLE RATE", LabelStyle(), IntRect{95, 2, 105, 18});
  const IntRect ink = InkBox(wide);
  EXPECT_LT(ink.Left, 60);
  EXPECT_GT(ink.Right, 140);
}

TEST(TextRendererTest, TheColourAlphaIsHonoured) {
  TextStyle style = LabelStyle();
  // Half-transparent white over opaque black.
  style.Color = ArgbColor{128, 255, 255, 255};
  LiceBitmap bitmap(80, 20, kBlack);
  TextRenderer::Render(bitmap, "Volume", style, IntRect{0, 2, 80, 18});
  std::set<uint32_t> colours = Colours(bitmap);
  colours.erase(kBlack);
  ASSERT_EQ(colours.size(), 1u);
  // A single blended colour results: red near 255 * 128 / 255 = 128, while alpha stays 255 because
  // the opaque background's alpha is kept.
  EXPECT_NEAR(PixelRed(*colours.begin()), 128, 1);
  EXPECT_EQ(PixelAlpha(*colours.begin()), 255);

  style.Color.Alpha = 0;
  LiceBitmap none(80, 20, kBlack);
  TextRenderer::Render(none, "Volume", style, IntRect{0, 2, 80, 18});
  // Alpha 0 leaves every pixel as it was.
  EXPECT_TRUE(InkBox(none).IsEmpty());
}

TEST(TextRendererTest, EmptyTextsAndUnusableSizesDrawNothing) {
  GuardedSurface surface(40, 20, kBlack);
  TextStyle style = LabelStyle();
  // Empty and null text both make Render return false.
  EXPECT_FALSE(TextRenderer::Render(surface.Surface(), "", style, IntRect{0, 0, 40, 20}));
  EXPECT_FALSE(TextRenderer::Render(surface.Surface(), nullptr, style, IntRect{0, 0, 40, 20}));
  style.Size = 0;
  EXPECT_FALSE(TextRenderer::Render(surface.Surface(), "Pan", style, IntRect{0, 0, 40, 20}));
  // Size 0 also measures as zero width, not only refusing to draw.
  EXPECT_EQ(TextRenderer::Measure("Pan", style).Width, 0);
  // Counting against the starting colour checks that none of the refused calls changed a pixel.
  EXPECT_EQ(surface.CountChanged(kBlack), 0);
  // Empty text has zero lines, not one empty line.
  EXPECT_EQ(TextRenderer::Measure("", LabelStyle()).Lines, 0);
}

TEST(TextRendererTest, Utf8AndLatin1BytesGiveTheSameCharacter) {
  TextStyle style = LabelStyle();
  LiceBitmap utf8(40, 20, kBlack);
  LiceBitmap latin1(40, 20, kBlack);
  // The two-byte UTF-8 sequence and the single Latin-1 byte name the same code point, so both must
  // draw identical pixels.
  TextRenderer::Render(utf8, "5\xC2\xB0", style, IntRect{0, 2, 40, 18});
  TextRenderer::Render(latin1, "5\xB0", style, IntRect{0, 2, 40, 18});
  EXPECT_TRUE(SamePixels(utf8, latin1));
  // Something must actually be drawn, so the match is not between two blank bitmaps.
  EXPECT_FALSE(InkBox(utf8).IsEmpty());
}

TEST(TextRendererTest, CacheKeepsOneFontPerFaceSizeAndStyle) {
  FontCache& cache = FontCache::Instance();
  // FontCache is one shared instance, so Count is read relative to its value here rather than as
  // an absolute number.
  CachedFont* arial = cache.Find("Arial", 17, kTextStyleNormal);
  ASSERT_NE(arial, nullptr);
  const size_t count = cache.Count();
  EXPECT_EQ(cache.Find("Arial", 17, kTextStyleNormal), arial);
  EXPECT_EQ(cache.Find("Liberation Sans", 17, kTextStyleNormal), arial);  // what "Arial" draws with
  EXPECT_EQ(cache.Count(), count);
  EXPECT_NE(cache.Find("Arial", 18, kTextStyleNormal), arial);
  EXPECT_NE(cache.Find("Arial", 17, kTextStyleBold), arial);
  // Size 18 and bold 17 are new keys, so exactly two fonts were added, and the alias added none.
  EXPECT_EQ(cache.Count(), count + 2);
  // Size 0 yields no font rather than a cached entry.
  EXPECT_EQ(cache.Find("Arial", 0, kTextStyleNormal), nullptr);
  // For this face the line height equals the pixel size, and the ascent lies strictly between 8
  // and 17.
  EXPECT_EQ(arial->LineHeight(), 17);
  EXPECT_GT(arial->Ascent(), 17 / 2);
  EXPECT_LT(arial->Ascent(), 17);
}

TEST(TextRendererTest, TwoThreadsRenderTheSameAsOne) {
  // Sizes no other test uses, so both threads also race to create the fonts.
  TextStyle mono = LabelStyle();
  mono.Size = 23;
  TextStyle smooth = mono;
  smooth.Quality = 0;
  smooth.Size = 24;
  const char* text = "ADSR Shape\nFilter 0.25";
  auto render = [&](const TextStyle& style) {
    LiceBitmap bitmap(160, 60, kBlack);
    TextRenderer::Render(bitmap, text, style, IntRect{0, 2, 160, 58});
    return bitmap;
  };
  // Each thread writes only its own element of these arrays, and they are read only after both
  // joins.
  bool sameInThread[2] = {true, true};
  std::vector<LiceBitmap> firsts(2);
  auto work = [&](int index) {
    for (int i = 0; i < 150; ++i) {
      // At step i, thread 0 renders mono first when i is even and thread 1 when i is odd, so the
      // two threads always draw different styles at the same moment.
      const LiceBitmap a = render(i % 2 == index ? mono : smooth);
      const LiceBitmap b = render(i % 2 == index ? smooth : mono);
      // Step 0 stores thread 0's mono render and thread 1's smooth render, which the end of the
      // test compares with fresh single-thread renders.
      if (i == 0) firsts[index] = a;
      // A repeat of the same style must match bit for bit and the other style must differ, so
      // concurrent font creation or use cannot change a result unnoticed.
      sameInThread[index] = sameInThread[index] && SamePixels(a, render(i % 2 == index ? mono : smooth)) &&
                            !SamePixels(a, b);
    }
  };
  std::thread first(work, 0);
  std::thread second(work, 1);
  first.join();
  second.join();
  EXPECT_TRUE(sameInThread[0]);
  EXPECT_TRUE(sameInThread[1]);
  EXPECT_TRUE(SamePixels(firsts[0], render(mono)));
  EXPECT_TRUE(SamePixels(firsts[1], render(smooth)));
}
