// The three pages as a user first sees them (every parameter applied, as a host's open does),
// against reference pictures in the tests' data. The references were looked at and are what the
// finished editor must look like; KV_UPDATE_REFERENCES=1 rewrites them. A page that differs
// leaves its picture in the tests' build folder for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>

#include "core/KromVelto.h"
#include "editor/controls/IQhTabButton.h"
#include "platform/draw/PngCodec.h"
#include "platform/iplug/IGraphicsWin.h"
#include "platform/iplug/ITextControl.h"

namespace {

// Texts draw without antialiasing, so only a few edge pixels may come out otherwise elsewhere; a
// missing or moved label already differs in more.
constexpr int kChannelTolerance = 24;  // levels, per channel
constexpr long kDifferingPixels = 64;

struct Difference {
  long differing = 0;
  int worst = 0;
};

Difference Compare(const LiceBitmap& a, const LiceBitmap& b) {
  Difference d;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const uint32_t p = a.GetPixel(x, y), q = b.GetPixel(x, y);
      int channel = 0;
      for (int shift = 0; shift < 24; shift += 8)
        channel = std::max(channel, std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)));
      d.worst = std::max(d.worst, channel);
      d.differing += channel > kChannelTolerance;
    }
  return d;
}

void Press(IGraphics& g, const IControl& button) {
  const IntRect r = button.GetRect();
  MouseState left;
  left.Left = true;
  g.OnMouseDown((r.Left + r.Right) / 2, r.Top + 15, left);
  g.OnMouseUp((r.Left + r.Right) / 2, r.Top + 15, MouseState{});
}

}  // namespace

TEST(EditorPicturesTest, EachPageLooksLikeItsReference) {
  auto plug = std::make_unique<KromVelto>(nullptr);
  for (int i = 0; i < KromVelto::kParameterCount; ++i) plug->HandleParamChange(i);
  IGraphicsWin* g = plug->Graphics();
  ASSERT_NE(g, nullptr);
  const bool update = std::getenv("KV_UPDATE_REFERENCES") != nullptr;
  struct Page {
    const char* name;
    IQhTabButton* button;
  };
  const Page pages[] = {{"synth", plug->EditorSide().SynthTabButton}, {"scope", plug->EditorSide().ScopeTabButton}, {"about", plug->EditorSide().AboutTabButton}};
  for (const Page& page : pages) {
    SCOPED_TRACE(page.name);
    Press(*g, *page.button);
    g->Redraw();
    const std::string reference = std::string(KV_TEST_DATA_DIR "/editor/page-") + page.name + ".png";
    if (update) {
      ASSERT_TRUE(PngCodec::EncodeFile(g->Surface(), reference));
    }
    const LiceBitmap expected = PngCodec::DecodeFile(reference);
    ASSERT_EQ(expected.Width(), g->Width()) << reference;
    ASSERT_EQ(expected.Height(), g->Height());
    const Difference d = Compare(g->Surface(), expected);
    EXPECT_LE(d.differing, kDifferingPixels) << d.differing << " pixels differ, by up to " << d.worst;
    if (d.differing > kDifferingPixels) PngCodec::EncodeFile(g->Surface(), std::string(KV_TEST_OUTPUT_DIR "/editor-page-") + page.name + ".png");
  }
}

namespace {

bool SameArea(const LiceBitmap& a, const LiceBitmap& b, const IntRect& r) {
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

}  // namespace

// A text that ran over its box and then shrinks, or whose page is hidden, leaves nothing of
// itself behind: the window looks as if the short text, or the other page, had been there from
// the start.
TEST(EditorPicturesTest, TextsLeaveNoGhostWhenTheyShrinkOrTheirPageHides) {
  auto shown = std::make_unique<KromVelto>(nullptr);
  auto fresh = std::make_unique<KromVelto>(nullptr);
  ITextControl* balance = shown->EditorSide().Oscillators[0].FilterBalanceText;
  ASSERT_TRUE(balance->TextEquals("filter balance text"));
  shown->Graphics()->Redraw();
  // The first text is wider than its 82-pixel box.
  ASSERT_GT(balance->PaintBounds().Width(), balance->GetRect().Width());
  const IntRect wide = balance->PaintBounds();
  balance->SetTextFromPlug("1");
  fresh->EditorSide().Oscillators[0].FilterBalanceText->SetTextFromPlug("1");
  shown->Graphics()->Redraw();
  fresh->Graphics()->Redraw();
  EXPECT_TRUE(SameArea(shown->Graphics()->Surface(), fresh->Graphics()->Surface(), wide));
  EXPECT_TRUE(SameArea(shown->Graphics()->Surface(), fresh->Graphics()->Surface(), shown->Graphics()->Bounds()));

  auto scope = std::make_unique<KromVelto>(nullptr);
  Press(*scope->Graphics(), *scope->EditorSide().ScopeTabButton);
  scope->Graphics()->Redraw();
  Press(*shown->Graphics(), *shown->EditorSide().ScopeTabButton);
  shown->Graphics()->Redraw();
  EXPECT_TRUE(SameArea(shown->Graphics()->Surface(), scope->Graphics()->Surface(), shown->Graphics()->Bounds()));
}

// The pitch section's labels lie under the lower edge of its display frame, which is added
// after them: the frame is clear there, so they stay readable.
TEST(EditorPicturesTest, PitchLabelsShowThroughTheirDisplayFrame) {
  auto plug = std::make_unique<KromVelto>(nullptr);
  IGraphicsWin* g = plug->Graphics();
  g->Redraw();
  const BitmapStrip frame = g->LoadBitmapStrip(1104, "", 1);
  const IntRect frameRect{658, 66, 658 + frame.Width, 66 + frame.FrameHeight()};
  for (int j = 0; j < 4; ++j) {
    SCOPED_TRACE(j);
    const IntRect label = IntRect{653 + 56 * j, 130, 713 + 56 * j, 146}.Intersect(frameRect);
    int clear = 0, lit = 0;
    for (int y = label.Top; y < label.Bottom; ++y)
      for (int x = label.Left; x < label.Right; ++x) {
        clear += PixelAlpha(frame.Bitmap->Pixels()->GetPixel(x - frameRect.Left, y - frameRect.Top)) == 0;
        const uint32_t p = g->Surface().GetPixel(x, y);
        lit += PixelRed(p) > 200 && PixelGreen(p) > 200 && PixelBlue(p) > 200;
      }
    EXPECT_EQ(clear, label.Width() * label.Height());
    EXPECT_GT(lit, 20) << "no white label pixels";
  }
}
