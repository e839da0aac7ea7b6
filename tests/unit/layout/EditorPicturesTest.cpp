// The three pages as a user first sees them (every parameter applied, as a host's open does),
// against reference pictures in the tests' data. The references were looked at and are what the
// finished editor must look like; KV_UPDATE_REFERENCES=1 rewrites them. A page that differs
// leaves its picture beside the test binary for a look.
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

namespace {

constexpr int kChannelTolerance = 24;          // levels, per channel
constexpr double kDifferingPixelShare = 0.002;  // of the window's pixels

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
  const Page pages[] = {{"synth", plug->SynthTabButton}, {"scope", plug->ScopeTabButton}, {"about", plug->AboutTabButton}};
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
    const double share = static_cast<double>(d.differing) / (g->Width() * g->Height());
    EXPECT_LE(share, kDifferingPixelShare) << d.differing << " pixels differ, by up to " << d.worst;
    if (share > kDifferingPixelShare) PngCodec::EncodeFile(g->Surface(), std::string("editor-page-") + page.name + ".png");
  }
}
