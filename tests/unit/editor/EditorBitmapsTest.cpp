// Every editor bitmap is embedded under its resource number with its file name, frame count and
// frame size, and decodes to exactly that many stacked frames; bitmaps are decoded when first
// drawn, not when an instance is made.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/KromVelto.h"
#include "platform/iplug/IBitmapControl.h"
#include "platform/iplug/IGraphicsWin.h"

#include "platform/draw/PngCodec.h"
#include "platform/iplug/BitmapCache.h"
#include "platform/iplug/EmbeddedResources.h"
#include "platform/iplug/IGraphics.h"

TEST(EditorBitmapsTest, EveryListedBitmapLoadsByNumberWithItsFrames) {
  ASSERT_EQ(EmbeddedResourceCount(), 103);
  IGraphics g(nullptr, 10, 10);
  std::set<int> numbers;
  for (int i = 0; i < EmbeddedResourceCount(); ++i) {
    const EmbeddedResource& r = EmbeddedResourceTable()[i];
    SCOPED_TRACE(r.Name);
    EXPECT_TRUE(numbers.insert(r.Number).second);
    ASSERT_NE(r.Bytes, nullptr) << "not embedded";
    EXPECT_EQ(std::string(r.Name).rfind("resources/img/quarnholt/", 0), 0u);
    const LiceBitmap decoded = PngCodec::Decode(r.Bytes, r.Size);
    EXPECT_EQ(decoded.Width(), r.FrameWidth);
    EXPECT_EQ(decoded.Height(), r.FrameHeight * r.Frames);
    const BitmapStrip strip = g.LoadBitmapStrip(r.Number, r.Name, r.Frames);
    ASSERT_TRUE(strip.IsValid());
    EXPECT_EQ(strip.FrameHeight(), r.FrameHeight);
    EXPECT_EQ(strip.Width, r.FrameWidth);
  }
  // Loaded again, a bitmap comes from the cache.
  EXPECT_EQ(BitmapCache::Instance().Load(1001), BitmapCache::Instance().Load(1001));
  EXPECT_EQ(FindEmbeddedResource(4242), nullptr);
  EXPECT_FALSE(g.LoadBitmapStrip(4242, "none.png", 1).IsValid());
}

TEST(EditorBitmapsTest, SpotChecksAgainstTheLayout) {
  struct Row {
    int number, frames, width, height;
    const char* name;
  };
  const Row rows[] = {
      {111, 1, 1220, 835, "resources/img/quarnholt/KromVelto_GUI_background_FREE.png"},
      {1004, 128, 30, 30, "resources/img/quarnholt/knobs/QH_Osc_Pitch_Tune_Knob_30px.png"},
      {1051, 10, 30, 30, "resources/img/quarnholt/knobs/QH_LFO_Sync_Knob_30px.png"},
      {1053, 7, 35, 35, "resources/img/quarnholt/knobs/QH_Pitch_Bend_Range_Knob_7_states_35px.png"},
      {1105, 1, 140, 65, "resources/img/quarnholt/displays/volume_env_120x45.png"},
      {1311, 2, 60, 30, "resources/img/quarnholt/buttons/limit_on_off_60x60.png"},
      {1321, 3, 64, 25, "resources/img/quarnholt/buttons/hollow_half_filled_scope_button.png"},
      {1326, 2, 85, 50, "resources/img/quarnholt/buttons/tab_synth_85x50.png"},
      {2002, 1, 834, 149, "resources/img/quarnholt/free_version_info_txt.png"},
  };
  for (const Row& row : rows) {
    const EmbeddedResource* r = FindEmbeddedResource(row.number);
    ASSERT_NE(r, nullptr) << row.number;
    EXPECT_EQ(r->Frames, row.frames);
    EXPECT_EQ(r->FrameWidth, row.width);
    EXPECT_EQ(r->FrameHeight, row.height);
    EXPECT_STREQ(r->Name, row.name);
  }
}

TEST(EditorBitmapsTest, PicturesLetWhatLiesBeneathShowThrough) {
  // The maker logo is clear where the level eyes glow (eye (482, 194, 570, 238) over the logo
  // at (240, 35)), the pitch display frame over its labels, the info frame at its top.
  const LiceBitmap* logo = BitmapCache::Instance().Load(2001);
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(PixelAlpha(logo->GetPixel(482 - 240 + 5, 238 - 35 - 3)), 0);
  EXPECT_EQ(PixelAlpha(logo->GetPixel(737 - 240 - 5, 238 - 35 - 3)), 0);
  EXPECT_EQ(PixelAlpha(logo->GetPixel(370, 100)), 255);
  const LiceBitmap* pitch = BitmapCache::Instance().Load(1104);
  EXPECT_EQ(PixelAlpha(pitch->GetPixel(20, 70)), 0);
  EXPECT_EQ(PixelAlpha(pitch->GetPixel(100, 30)), 255);
  const LiceBitmap* info = BitmapCache::Instance().Load(1112);
  EXPECT_EQ(PixelAlpha(info->GetPixel(450, 3)), 0);
  // Knob corners are clear.
  EXPECT_EQ(PixelAlpha(BitmapCache::Instance().Load(1001)->GetPixel(0, 0)), 0);
}

TEST(EditorBitmapsTest, BitmapsAreDecodedWhenFirstDrawnAndBadPixelsDrawNothing) {
  LiceBitmap picture(6, 8, MakePixel(255, 10, 20, 30));
  picture.SetPixel(1, 5, MakePixel(255, 200, 100, 50));
  std::vector<uint8_t> good;
  ASSERT_TRUE(PngCodec::Encode(picture, good));
  std::vector<uint8_t> broken = good;
  broken[broken.size() / 2] ^= 0x5A;  // the header stands, the image data does not
  EmbeddedResource goodResource{1, 2, 6, 4, "good.png", good.data(), good.size()};
  EmbeddedResource brokenResource{2, 2, 6, 4, "broken.png", broken.data(), broken.size()};
  const SharedBitmap goodBitmap(goodResource, 6, 8);
  const SharedBitmap brokenBitmap(brokenResource, 6, 8);

  IGraphics g(nullptr, 20, 20);
  g.AddControl(new IBitmapControl(nullptr, 0, 0, -1, BitmapStrip{&goodBitmap, 6, 8, 2}, BlendMode{kBlendCopy, 1.0f}));
  g.AddControl(new IBitmapControl(nullptr, 10, 0, -1, BitmapStrip{&brokenBitmap, 6, 8, 2}, BlendMode{kBlendCopy, 1.0f}));
  EXPECT_FALSE(goodBitmap.IsDecoded());
  g.GetControl(0)->SetValue(1.0);  // the second frame
  g.SetAllControlsDirty();
  g.Redraw();
  EXPECT_TRUE(goodBitmap.IsDecoded());
  EXPECT_EQ(g.Surface().GetPixel(1, 1), MakePixel(255, 200, 100, 50));
  EXPECT_EQ(g.Surface().GetPixel(0, 0), MakePixel(255, 10, 20, 30));
  EXPECT_FALSE(brokenBitmap.IsDecoded());
  EXPECT_EQ(brokenBitmap.Pixels(), nullptr);
  EXPECT_EQ(brokenBitmap.GetPixel(0, 0), 0u);
  EXPECT_EQ(g.Surface().GetPixel(11, 1), MakePixel(255, 0, 0, 0)) << "a bitmap that does not decode draws nothing";
}

// A host scanning plug-ins makes an instance and never opens its editor: that decodes no bitmap.
// Run in a process of its own (the other tests here decode them all).
TEST(EditorBitmapsTest, MakingAnInstanceDecodesNoBitmap) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        BitmapCache& cache = BitmapCache::Instance();
        const int before = cache.DecodedCount();
        auto plug = std::make_unique<KromVelto>(nullptr);
        const int made = cache.DecodedCount();
        plug->Graphics()->PaintArea(plug->Graphics()->Bounds());
        const int drawn = cache.DecodedCount();
        std::fprintf(stderr, "decoded: %d before, %d once made, %d once drawn\n", before, made, drawn);
        std::exit(before == 0 && made == 0 && drawn > 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "decoded: 0 before, 0 once made, [1-9][0-9]* once drawn");
}
