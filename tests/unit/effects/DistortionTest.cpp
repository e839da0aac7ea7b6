/*
 * Unit tests fix the distortion stage's observable behaviour: curve-type names and selector
 * mapping, the per-type curves loaded from a data bank and the edit operations on them, curve text
 * and CSV import, sample-rate reduction and gating, the shaping modes with their drive smoother,
 * the display, and bit-exact agreement between the block path and plain per-channel code. Most
 * tests use a fixture whose Distortion borrows one static bank and runs Init in its constructor,
 * since curves exist only after Init. Many expected values are traced by hand in the comments,
 * with drive settled at a known value so the smoother drops out of the arithmetic.
 */
#include "effects/Distortion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "base/Random.h"
#include "base/StereoBuffer.h"
#include "effects/DistortionDataProvider.h"
#include "tests/support/LaneSwitch.h"

namespace {

using Quarnholt::CurveTypeFromName;
using Quarnholt::CurveTypeName;
using Quarnholt::Distortion;
using Quarnholt::DistortionDataProvider;

// Points per curve, taken from the class, so every loop and the Ramp step follow it.
constexpr int kPoints = Distortion::kPointCount;

// The linear curve's k-th point, spaced 2 / (kPoints - 1) apart: k = 0 gives -1 and k = kPoints -
// 1 gives 1. With 512 points, k = 1 gives -0.9960861057.
double Ramp(int k) { return k * (2.0 / (kPoints - 1)) - 1.0; }

// The selector value that picks a curve type.
double TypeValue(int type) { return type / 41.0; }

// One bank for every test: building it is the slow part.
const DistortionDataProvider& Bank() {
  // A function-local static is built on the first call and shared by every later test. Distortions
  // keep a pointer to it, so it must outlive them all.
  static const DistortionDataProvider bank;
  return bank;
}

class DistortionFixture : public ::testing::Test {
 protected:
  // Init runs here so each test starts with every type loaded and the type-0 curve current.
  DistortionFixture() : dist(&Bank()) { dist.Init(); }

  // A constant input run until the drive smoother has settled; returns the last frame.
  std::pair<double, double> Settle(double left, double right, const double* modulation = nullptr) {
    // At 4096 frames the smoothed drive is within 1e-12 of its target, the tolerance the tests
    // check.
    constexpr int kFrames = 4096;
    StereoBuffer io;
    io.Grow(kFrames);
    // The block size is set to the run length before Process, as the rest of the file does when it
    // is not testing that case.
    dist.SetBlockSize(kFrames);
    for (int i = 0; i < kFrames; ++i) {
      io.left[i] = left;
      io.right[i] = right;
    }
    // modulation, when given, must hold at least kFrames values. A null pointer means an
    // unmodulated drive.
    dist.Process(io, modulation, kFrames);
    return {io.left[kFrames - 1], io.right[kFrames - 1]};
  }

  // Valid only after Init; before that CurrentCurve() is null.
  const double* Points() { return dist.CurrentCurve()->Points(); }

  Distortion dist;
};

TEST(DistortionNames, EveryIdRoundTripsAndUnknownsFallBack) {
  // All 42 ids, 0 through 41, must map to a name and back to the same id.
  for (unsigned id = 0; id < 42; ++id) EXPECT_EQ(CurveTypeFromName(CurveTypeName(id)), int(id));
  EXPECT_STREQ(CurveTypeName(0), "Linear");
  EXPECT_STREQ(CurveTypeName(19), "Fuzz-Drive1");
  EXPECT_STREQ(CurveTypeName(39), "Public Enemy by V:EMO");
  EXPECT_STREQ(CurveTypeName(41), "Noise-Gate 1");
  EXPECT_STREQ(CurveTypeName(42), "Distortion");
  EXPECT_STREQ(CurveTypeName(0xFFFFFFFFu), "Distortion");

  // A name can be accepted that no id prints: 19 prints "Fuzz-Drive1" but "Fuzz-Drive" still
  // selects it.
  EXPECT_EQ(CurveTypeFromName("Fuzz-Drive"), 19);
  EXPECT_EQ(CurveTypeFromName("Quarnholt-Drive"), 25);
  // Name lookup is exact. Case, trailing spaces and the empty string all fall back to type 0.
  for (const char* other : {"", "linear", "Limiter ", "Distortion", "ZUV-Fuzz"})
    EXPECT_EQ(CurveTypeFromName(other), 0) << other;
}

TEST_F(DistortionFixture, InitLoadsEveryTypeFromTheBank) {
  // After Init the current curve is the type-0 curve, and type 0 is the ramp, not bank data.
  ASSERT_NE(dist.CurrentCurve(), nullptr);
  EXPECT_EQ(dist.CurrentCurve(), &dist.CurveOfType(0));
  for (int k : {0, 100, 511}) EXPECT_DOUBLE_EQ(dist.CurveOfType(0).Points()[k], Ramp(k));
  for (int type = 1; type < 42; ++type) {
    // Each type reads the bank entry that CurveTypeEntry names for it. Points are compared with
    // EXPECT_EQ, so Init must copy the bank values exactly.
    const double* bank = Bank().FindEntry(DistortionDataProvider::CurveTypeEntry(type))->data;
    const DistortionCurve& curve = dist.CurveOfType(type);
    ASSERT_EQ(curve.PointCount(), kPoints);
    for (int k : {0, 37, 255, 256, 400, 511}) EXPECT_EQ(curve.Points()[k], bank[k]) << type;
  }
  // The stash curve starts as a Hermite-interpolated ramp.
  EXPECT_EQ(dist.StashCurve().InterpolationMode(), DistortionCurve::kInterpolateHermite);
  EXPECT_DOUBLE_EQ(dist.StashCurve().Points()[300], Ramp(300));
}

TEST_F(DistortionFixture, FactoryDataFallsBackToTheRampOutsideTheTypes) {
  // Negative, out-of-range and extreme type numbers all get ramp data, never a null pointer. Type
  // 0 gets the ramp too.
  for (int type : {-1, 0, 42, 1000, std::numeric_limits<int>::min()}) {
    const double* data = dist.FactoryCurveData(type);
    ASSERT_NE(data, nullptr);
    EXPECT_DOUBLE_EQ(data[0], -1.0) << type;
    EXPECT_DOUBLE_EQ(data[200], Ramp(200)) << type;
    EXPECT_DOUBLE_EQ(data[511], 1.0) << type;
  }
  // Factory data is the bank's own storage (pointer equality), not a copy. The type-to-entry
  // mapping is not the identity for every type: 39 reads entry 60.
  EXPECT_EQ(dist.FactoryCurveData(3), Bank().FindEntry(3)->data);
  // Unknown types alias the type-0 curve object itself, so an edit through CurveOfType(-5) changes
  // type 0.
  EXPECT_EQ(dist.FactoryCurveData(39), Bank().FindEntry(60)->data);
  EXPECT_EQ(&dist.CurveOfType(-5), &dist.CurveOfType(0));
  EXPECT_EQ(&dist.CurveOfType(42), &dist.CurveOfType(0));

  // Without a bank every type reads as the ramp.
  Distortion bare(nullptr);
  // With no bank, Init still gives every type a usable ramp instead of failing.
  bare.Init();
  EXPECT_DOUBLE_EQ(bare.CurveOfType(7).Points()[10], Ramp(10));
}

TEST_F(DistortionFixture, SelectorsMapValuesToChoices) {
  struct Case {
    double v;
    int type;
    int mode;
    std::uint32_t interpolation;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each value drives all three selectors at once. The table fits rounding to the nearest step
  // with clamping: type = v · 41 (0.5 → 20.5 → 21), mode = v · 2 (1/3 → 0.67 → 1) and
  // interpolation = v · 4 (2/3 → 2.67 → 3). NaN reads as 0, and out-of-range values clamp to the
  // ends.
  const Case cases[] = {
      {0.0, 0, 0, 0},          {1.0 / 3.0, 14, 1, 1},  {2.0 / 3.0, 27, 1, 3},
      {0.5, 21, 1, 2},         {1.0, 41, 2, 4},        {-3.0, 0, 0, 0},
      {7.0, 41, 2, 4},         {nan, 0, 0, 0},         {TypeValue(33), 33, 2, 3},
  };
  for (const Case& c : cases) {
    // The three selectors run in the same order on every case, so each one's result must not
    // depend on the others.
    dist.SetCurveType(c.v);
    dist.SetMode(c.v);
    dist.SetInterpolation(c.v);
    EXPECT_EQ(dist.CurveType(), c.type) << c.v;
    EXPECT_EQ(dist.CurrentCurve(), &dist.CurveOfType(c.type)) << c.v;
    EXPECT_EQ(dist.Mode(), c.mode) << c.v;
    // The interpolation selector sets the mode on every type's curve, not only the current one.
    for (int t : {0, 17, 41}) EXPECT_EQ(dist.CurveOfType(t).InterpolationMode(), c.interpolation);
    EXPECT_EQ(dist.StashCurve().InterpolationMode(), DistortionCurve::kInterpolateHermite);
  }
}

// Worked outputs once the drive has settled at 1 (e = 1): mode 0 blends with g = 2; the boost
// modes use g = 15.44, halved for the compressors and scaled by 0.777 for the limiters and
// saturations; mode 2 lifts the clipped value with 2 sin(y pi / 2). Each type's curve is first
// reset to the ramp so the numbers show the gain alone.
TEST_F(DistortionFixture, ModesAtFullDrive) {
  struct Case {
    int mode;
    int type;
    double x;
    double expected;
  };
  // With e = 1 the wet share is h = 0.5, so each result is 0.5 x + 0.5 y. Mode 1 at x = 0.5: 15.44
  // · 0.5 clips to 1, giving 0.25 + 0.5 = 0.75.
  const Case cases[] = {
      {0, 0, 0.25, 0.375},   // y = 0.5
      {0, 0, -0.8, -0.9},    // y clipped to -1
      {1, 0, 0.5, 0.75},     // y = 1
      {1, 0, 0.03, 0.5 * 0.03 + 0.5 * 0.03 * 15.44},
      {1, 1, 0.05, 0.5 * 0.05 + 0.5 * 0.05 * 15.44 * 0.5},
      {1, 3, 0.05, 0.5 * 0.05 + 0.5 * 0.05 * 15.44 * 0.777},
      {1, 8, 0.05, 0.5 * 0.05 + 0.5 * 0.05 * 15.44},
      {2, 0, 0.5, 1.25},     // y = 2 sin(pi / 2) = 2: the stage does not clamp
      {2, 0, -0.5, -1.25},
      {2, 0, 0.02, 0.5 * 0.02 + std::sin(0.02 * 15.44 * std::numbers::pi / 2)},
  };
  for (const Case& c : cases) {
    // A fresh Distortion per case, so no smoother state carries over from an earlier mode.
    Distortion d(&Bank());
    d.Init();
    d.SetCurveType(TypeValue(c.type));
    d.ApplyCurveOperation(Distortion::kResetToLinear);
    // Mode values 0, 1 and 2 become selector values 0, 0.5 and 1, which the rounding above maps
    // back.
    d.SetMode(c.mode / 2.0);
    d.SetDrive(1.0);
    constexpr int kFrames = 4096;
    StereoBuffer io;
    io.Grow(kFrames);
    // The constant input holds long enough that the smoothed drive settles to 1 before the last
    // frame is read.
    for (int i = 0; i < kFrames; ++i) io.left[i] = io.right[i] = c.x;
    d.SetBlockSize(kFrames);
    // No SetDrive-to-modulation link here: a null modulation pointer uses the smoothed drive
    // unscaled.
    d.Process(io, nullptr, kFrames);
    EXPECT_NEAR(io.left[kFrames - 1], c.expected, 1e-9) << "mode " << c.mode << " type " << c.type;
    EXPECT_NEAR(io.right[kFrames - 1], c.expected, 1e-9);
  }
}

TEST_F(DistortionFixture, ModulationScalesTheDriveButNotTheSmoother) {
  dist.SetMode(0.5);
  dist.SetDrive(1.0);
  std::vector<double> half(4096, 0.5);
  // Half the drive through modulation gives e = 0.5, so h = 0.25 and g = 1 + 0.5 · 14.44 = 8.22.
  // The left input gives 8.22 · 0.25 = 2.055, which clips to 1.
  const auto [l, r] = Settle(0.25, -0.01, half.data());
  // e = 0.5: g = 8.22; the left channel clips to 1, the right one stays inside.
  EXPECT_NEAR(l, 0.75 * 0.25 + 0.25 * 1.0, 1e-9);
  // The right input: 8.22 · -0.01 = -0.0822 stays inside [-1, 1] and is mixed at h = 0.25.
  EXPECT_NEAR(r, 0.75 * -0.01 + 0.25 * -0.0822, 1e-9);
  // Modulation scales only the per-frame gain, so the smoother itself settles on the unmodulated
  // drive.
  EXPECT_NEAR(dist.SmoothedDrive(), 1.0, 1e-12);
}

TEST_F(DistortionFixture, NoDriveOrSwitchedOffLeavesSignalAndSmoother) {
  dist.SetDrive(0.6);
  Settle(0.1, 0.1);
  const double settled = dist.SmoothedDrive();
  EXPECT_NEAR(settled, 0.6, 1e-12);

  // Two ways to skip processing: drive 0 while on, and a nonzero drive while switched off. Both
  // must pass input bit for bit and leave the smoother where it settled.
  for (bool off : {false, true}) {
    dist.SetOff(off);
    dist.SetDrive(off ? 0.6 : 0.0);
    const auto [l, r] = Settle(0.3, -0.7);
    EXPECT_EQ(l, 0.3);
    EXPECT_EQ(r, -0.7);
    // The smoother does not step toward the new target in either case; it must hold at the earlier
    // settled value.
    EXPECT_EQ(dist.SmoothedDrive(), settled);
  }
}

// Reset may not have grown the scratch pair for a larger host block yet: the block must still be
// processed whole, exactly as with a grown pair.
TEST_F(DistortionFixture, BlockLargerThanScratchIsProcessedInPieces) {
  // grown gets a block size large enough for the whole run, so its output serves as the reference
  // for dist, which never had its block size set.
  Distortion grown(&Bank());
  grown.Init();
  for (Distortion* d : {&dist, &grown}) {
    d->SetCurveType(TypeValue(20));
    d->SetMode(1.0);
    d->SetDrive(0.8);
  }
  // 2500 frames is more than two full scratch lengths, so dist must split the block into three
  // pieces.
  constexpr int kFrames = 2500;  // beyond the 1024-frame initial scratch
  grown.SetBlockSize(kFrames);
  // This check guards the premise: had the fixture grown the scratch pair, the test would prove
  // nothing.
  ASSERT_EQ(dist.Scratch().size, Distortion::kInitialScratchFrames);
  StereoBuffer a, b;
  a.Grow(kFrames);
  b.Grow(kFrames);
  std::vector<double> env(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    a.left[i] = b.left[i] = std::sin(i * 0.01);
    a.right[i] = b.right[i] = std::cos(i * 0.013) * 0.7;
    env[i] = (i % 700) / 700.0;
  }
  dist.Process(a, env.data(), kFrames);
  grown.Process(b, env.data(), kFrames);
  for (int i = 0; i < kFrames; ++i) {
    ASSERT_EQ(a.left[i], b.left[i]) << i;
    ASSERT_EQ(a.right[i], b.right[i]) << i;
  }
  // The output must really differ from the input at frame 2000, so the matching above is not two
  // untouched buffers.
  EXPECT_NE(a.left[2000], std::sin(2000 * 0.01));
}

TEST_F(DistortionFixture, EditsSurviveTypeSwitchesAndRestoreUsesTheSelectedType) {
  dist.SetCurveType(TypeValue(5));
  // Each type owns its own curve, so this edit lands only on type 5.
  dist.CurrentCurve()->Points()[100] = 0.123;
  dist.SetCurveType(TypeValue(10));
  dist.CurrentCurve()->Points()[200] = -0.456;
  dist.SetCurveType(TypeValue(0));
  dist.SetCurveType(TypeValue(5));
  // Switching types away and back must not reload factory data over an edit.
  EXPECT_EQ(Points()[100], 0.123);

  // Restore copies factory data only into the selected type, discarding the edit at point 100.
  dist.ApplyCurveOperation(Distortion::kRestoreCurve);
  const double* factory5 = Bank().FindEntry(5)->data;
  for (int k = 0; k < kPoints; ++k) ASSERT_EQ(Points()[k], factory5[k]) << k;

  // The type-10 edit survives the type-5 restore.
  dist.SetCurveType(TypeValue(10));
  EXPECT_EQ(Points()[200], -0.456);
}

// A single spike of 1 among zeros: the forward pass leaves 2^-(j+1) at 256 + j, the backward
// pass sums those tails into 1/3 at the spike and halves it per point on either side.
TEST_F(DistortionFixture, SmoothRunsForwardThenBackward) {
  // Starting from all zeros except one spike at the centre lets the two passes' halving be read
  // off directly.
  double* p = dist.CurrentCurve()->Points();
  for (int k = 0; k < kPoints; ++k) p[k] = 0.0;
  p[256] = 1.0;
  dist.ApplyCurveOperation(Distortion::kSmoothCurve);
  EXPECT_NEAR(p[256], 1.0 / 3.0, 1e-12);
  EXPECT_NEAR(p[257], 1.0 / 6.0, 1e-12);
  EXPECT_NEAR(p[255], 1.0 / 6.0, 1e-12);
  EXPECT_NEAR(p[254], 1.0 / 12.0, 1e-12);
  EXPECT_NEAR(p[0], 0.0, 1e-12);

  // The running average is clamped to the curve range.
  for (int k = 0; k < kPoints; ++k) p[k] = 5.0;
  // Five is outside [-1, 1], so every point clamps to 1 after smoothing.
  dist.ApplyCurveOperation(Distortion::kSmoothCurve);
  for (int k : {0, 256, 511}) EXPECT_EQ(p[k], 1.0);
}

TEST_F(DistortionFixture, AddNoiseMovesAwayFromZeroAndCountsZeroAsPositive) {
  double* p = dist.CurrentCurve()->Points();
  // The pattern covers zero, both signs and a value close enough to 1 that positive noise can clip
  // it.
  const double pattern[4] = {0.0, -0.5, 0.5, 0.99};
  for (int k = 0; k < kPoints; ++k) p[k] = pattern[k % 4];

  // The draws are recorded under the same seed, then the seed is reset, so AddNoise sees the same
  // sequence only if it draws once per point in point order.
  Quarnholt::SeedRandom(4242);
  std::vector<int> draws(kPoints);
  for (int& r : draws) r = Quarnholt::DrawRandom();
  Quarnholt::SeedRandom(4242);
  dist.ApplyCurveOperation(Distortion::kAddNoise);

  int clamped = 0;
  for (int k = 0; k < kPoints; ++k) {
    const double before = pattern[k % 4];
    // Each draw becomes a value in about ±0.0777: draw % 32767 spans 0 to 32766, and subtracting
    // 16383.5 then dividing by 16383.5 gives [-1, 1).
    const double noise = ((draws[k] % 32767) - 16383.5) / 16383.5 * 0.0777;
    // Noise is pushed away from zero: negative points get it negated. Zero counts as positive, so
    // its noise is added unchanged.
    const double sign = before < 0.0 ? -1.0 : 1.0;
    const double expected = std::min(1.0, std::max(-1.0, before + sign * noise));
    ASSERT_NEAR(p[k], expected, 1e-15) << k;
    EXPECT_LE(std::fabs(p[k] - before), 0.0777 + 1e-15);
    clamped += p[k] == 1.0;
  }
  EXPECT_GT(clamped, 0);  // 0.99 plus more than 0.01 of noise clips
}

TEST_F(DistortionFixture, SmoothZeroCrossingFadesTheSixteenCentrePoints) {
  // Applied to the ramp, the 16 points 248 to 263 are faded by their distance from the centre.
  // Points 255 and 256 get weight 0, and points 255-k and 256+k get weight k/8.
  dist.ApplyCurveOperation(Distortion::kSmoothZeroCrossing);
  for (int k = 0; k < 8; ++k) {
    EXPECT_DOUBLE_EQ(Points()[255 - k], Ramp(255 - k) * k / 8.0) << k;
    EXPECT_DOUBLE_EQ(Points()[256 + k], Ramp(256 + k) * k / 8.0) << k;
  }
  // Exact zeros: the weight is 0 at k = 0, whatever the ramp value there.
  EXPECT_EQ(Points()[255], 0.0);
  EXPECT_EQ(Points()[256], 0.0);
  EXPECT_DOUBLE_EQ(Points()[247], Ramp(247));
  EXPECT_DOUBLE_EQ(Points()[264], Ramp(264));
}

TEST_F(DistortionFixture, ResetToLinearAndCodesThatDoNothing) {
  dist.SetCurveType(TypeValue(12));
  const std::vector<double> factory(Points(), Points() + kPoints);
  // These operation codes, and an out-of-range 1000, must leave every point of a factory curve
  // untouched.
  for (unsigned op : {2u, 3u, 5u, 13u, 15u, 16u, 1000u}) {
    dist.ApplyCurveOperation(op);
    for (int k = 0; k < kPoints; ++k) ASSERT_EQ(Points()[k], factory[k]) << "op " << op;
  }
  dist.ApplyCurveOperation(Distortion::kResetToLinear);
  for (int k : {0, 10, 300, 511}) EXPECT_DOUBLE_EQ(Points()[k], Ramp(k));
  // Reset acts on the current curve object itself, so CurveOfType(12) shows the ramp too.
  EXPECT_DOUBLE_EQ(dist.CurveOfType(12).Points()[10], Ramp(10));
}

TEST(DistortionWithoutInit, CurveDataOperationsAreSafeWithoutACurrentCurve) {
  // Without Init there is no current curve, and every curve operation below must return without
  // touching one.
  Distortion d(&Bank());
  EXPECT_EQ(d.CurrentCurve(), nullptr);
  for (unsigned op : {0u, 1u, 4u, 9u, 14u}) d.ApplyCurveOperation(op);
  EXPECT_EQ(d.CurveToText(), "");
  EXPECT_FALSE(d.CurveFromText("0.5"));
  EXPECT_FALSE(d.ImportCurveCsv("/nonexistent"));
  // Copying the stash into an absent current curve is a no-op rather than a crash.
  d.CopyStashToCurrent();
  double curve[128], sine[120];
  // The display still draws: with no curve, the 128 display points follow a ramp that ends at 1.
  d.RenderDisplay(curve, nullptr, sine);
  EXPECT_DOUBLE_EQ(curve[127], 1.0);
}

TEST_F(DistortionFixture, CopyCurrentCurveAndStash) {
  Distortion display(&Bank());
  display.Init();
  display.SetCurveType(TypeValue(9));
  display.SetInterpolation(0.5);
  display.CurrentCurve()->Points()[42] = 0.777;

  dist.SetCurveType(TypeValue(9));
  dist.CopyCurrentCurveFrom(display);
  EXPECT_EQ(Points()[42], 0.777);
  EXPECT_EQ(dist.CurrentCurve()->InterpolationMode(), DistortionCurve::kInterpolateCosine);
  EXPECT_EQ(dist.CurveOfType(8).InterpolationMode(), DistortionCurve::kInterpolateHermite);

  for (int k = 0; k < kPoints; ++k) dist.StashCurve().Points()[k] = -0.25;
  dist.CopyStashToCurrent();
  EXPECT_EQ(Points()[0], -0.25);
  EXPECT_EQ(Points()[511], -0.25);
}

// ---- Curve text.

std::string JoinValues(int count, const char* value) {
  // Values are joined with commas and no trailing separator, the layout CurveFromText reads.
  std::string text;
  for (int k = 0; k < count; ++k) {
    if (k) text += ',';
    text += value;
  }
  return text;
}

TEST_F(DistortionFixture, LinearCurveText) {
  const std::string text = dist.CurveToText();
  // Values are written with ten decimals, starting from the ramp's first three points.
  EXPECT_EQ(text.rfind("-1.0000000000,-0.9960861057,-0.9921722114,", 0), 0u);
  EXPECT_EQ(text.substr(text.size() - 25), "0.9960861057,1.0000000000");
  EXPECT_EQ(std::count(text.begin(), text.end(), ','), kPoints - 1);
  EXPECT_EQ(text.find_first_of(" \n\r"), std::string::npos);

  double* p = dist.CurrentCurve()->Points();
  // Negative zero and tiny negatives both print as "-0.0000000000", and 12.5 is written unclamped.
  // Writing does not clamp to [-1, 1], even though reading does.
  p[0] = -0.0;
  p[1] = 12.5;
  p[2] = -1e-12;
  EXPECT_EQ(dist.CurveToText().rfind("-0.0000000000,12.5000000000,-0.0000000000,", 0), 0u);
}

TEST_F(DistortionFixture, CurveTextRoundTrip) {
  Quarnholt::SeedRandom(7);
  dist.SetCurveType(TypeValue(24));
  // Noise gives values that need all ten decimals, so the round trip tests the rounding rather
  // than short ramp values.
  dist.ApplyCurveOperation(Distortion::kAddNoise);
  Distortion other(&Bank());
  other.Init();
  ASSERT_TRUE(other.CurveFromText(dist.CurveToText()));
  for (int k = 0; k < kPoints; ++k)
    ASSERT_NEAR(other.CurrentCurve()->Points()[k], Points()[k], 5.1e-11) << k;
  EXPECT_EQ(other.CurveToText(), dist.CurveToText());
}

// One token in every position tried: first, in the middle and as the 512th (where it also
// meets the end of the text). Anything but a whole finite number rejects the whole text.
TEST_F(DistortionFixture, CurveTextTokensAreStrict) {
  struct Case {
    const char* token;
    bool accepted;
    double value;
  };
  // A rejected text must leave the whole curve as it was. After the reset, that is the ramp.
  const double kRejected = 0.0;
  const Case cases[] = {
      {"0.5", true, 0.5},          {"+0.5", true, 0.5},         {" 0.5 ", true, 0.5},
      {"\t-0.25\t", true, -0.25},  {"1.5", true, 1.0},          {"-7", true, -1.0},
      {"-0.0000000000", true, -0.0}, {".5", true, 0.5},         {"2.5e-1", true, 0.25},
      {"", false, kRejected},      {"  ", false, kRejected},    {"0x1", false, kRejected},
      {"1e400", false, kRejected}, {"1e-400", false, kRejected}, {"nan", false, kRejected},
      {"inf", false, kRejected},   {"-infinity", false, kRejected}, {"abc", false, kRejected},
      {"0.5abc", false, kRejected}, {"+-0.5", false, kRejected}, {"++1", false, kRejected},
      {"1e", false, kRejected},    {"-", false, kRejected},     {"0.5 0.5", false, kRejected},
      {"\n0.5", false, kRejected}, {"0\r.5", false, kRejected},
  };
  for (const Case& c : cases)
    for (int position : {0, 200, kPoints - 1}) {
      // Every other token is 0.125, so an accepted text can be told apart from the reset ramp at
      // the next position.
      std::vector<std::string> tokens(kPoints, "0.125");
      tokens[position] = c.token;
      std::string text;
      for (int k = 0; k < kPoints; ++k) text += (k ? "," : "") + tokens[k];
      // The curve is reset before each attempt, so a partly written curve from a rejected text
      // would show as a mismatch.
      dist.ApplyCurveOperation(Distortion::kResetToLinear);
      EXPECT_EQ(dist.CurveFromText(text), c.accepted) << '"' << c.token << "\" at " << position;
      const double expected = c.accepted ? c.value : Ramp(position);
      EXPECT_EQ(Points()[position], expected) << '"' << c.token << "\" at " << position;
      // Sign bits are compared separately because -0.0 == 0.0, and "-0.0000000000" must keep its
      // sign.
      EXPECT_EQ(std::signbit(Points()[position]), std::signbit(expected)) << c.token;
      const int next = (position + 1) % kPoints;
      // For position 511 the neighbour wraps to 0, checking that an accepted text wrote the first
      // point as well.
      EXPECT_EQ(Points()[next], c.accepted ? 0.125 : Ramp(next)) << c.token;
    }
}

TEST_F(DistortionFixture, CurveTextNeedsTheFirst512Values) {
  struct Case {
    std::string text;
    bool accepted;
  };
  // Each case starts from type 17's factory data, so a rejected text is detected as any change to
  // those points.
  const std::string full = JoinValues(512, "0.5");
  const Case cases[] = {
      {full, true},
      {full + "\r\n", true},
      {full + "\n", true},
      {full + ",", true},              // the empty 513th token is not read
      {full + ",nan", true},           // nor is a bad one
      {full + ",x,,0x1\r\n", true},
      {JoinValues(511, "0.5"), false},
      {JoinValues(511, "0.5") + ",", false},  // the 512th token is empty
      {JoinValues(511, "0.5") + "\r\n", false},
      {JoinValues(200, "0.5") + ",," + JoinValues(311, "0.5"), false},
      {JoinValues(256, "0.5") + ",\r\n" + JoinValues(256, "0.5"), false},  // line ends close only
      {std::string(511, ',') + "1", false},
      {"\xEF\xBB\xBF" + full, false},
      {"", false},
  };
  // index labels failures, because the texts are too long to print.
  int index = 0;
  for (const Case& c : cases) {
    dist.SetCurveType(TypeValue(17));
    // Restore runs first, since an accepted case overwrote the current curve with 0.5.
    dist.ApplyCurveOperation(Distortion::kRestoreCurve);
    EXPECT_EQ(dist.CurveFromText(c.text), c.accepted) << "case " << index;
    const double* factory = dist.FactoryCurveData(17);
    for (int k = 0; k < kPoints; ++k)
      ASSERT_EQ(Points()[k], c.accepted ? 0.5 : factory[k]) << "case " << index << " point " << k;
    ++index;
  }
}

TEST_F(DistortionFixture, ParsedValuesAreInstalledSeparately) {
  Distortion::CurveValues values;
  values.fill(7.0);
  // Parsing is a separate static step. A rejected text leaves the output array as it was, and an
  // accepted one fills it without touching any curve.
  EXPECT_FALSE(Distortion::ParseCurveText(JoinValues(511, "0.5"), values));
  EXPECT_EQ(values[0], 7.0);  // a rejected text leaves the output alone
  ASSERT_TRUE(Distortion::ParseCurveText(JoinValues(512, "-0.75"), values));
  EXPECT_EQ(values[511], -0.75);
  // The current curve is still the ramp, whose last point is 1.
  EXPECT_DOUBLE_EQ(Points()[511], 1.0);  // parsing touched no curve
  ASSERT_TRUE(dist.InstallCurve(values));
  EXPECT_EQ(Points()[0], -0.75);
  EXPECT_EQ(Points()[511], -0.75);

  Distortion bare(&Bank());
  // An uninitialised Distortion has no current curve, so installation fails rather than writing
  // anywhere.
  EXPECT_FALSE(bare.InstallCurve(values));
}

// The text must use "." whatever the process locale; a comma-decimal locale would otherwise
// write "0,5" (splitting every value in two) and read "0.5" as 0.
TEST_F(DistortionFixture, CurveTextIgnoresTheProcessLocale) {
  // The current numeric locale is saved by name before any change, so it can be put back.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE"};
  const char* found = nullptr;
  for (const char* name : names)
    if (std::setlocale(LC_NUMERIC, name)) {
      found = name;
      break;
    }
  // setlocale returns null for names that are not installed. If none is found, the locale was
  // never changed and the test is skipped.
  if (!found) GTEST_SKIP() << "no comma-decimal locale installed";
  char probe[16];
  // The probe proves the chosen locale really formats with a comma, so the checks below would
  // catch locale-dependent code.
  std::snprintf(probe, sizeof probe, "%.1f", 0.5);
  const std::string linear = dist.CurveToText();
  const bool read = dist.CurveFromText(JoinValues(512, "0.5"));
  const bool commaRead = dist.CurveFromText(JoinValues(512, "\"0,5\""));
  // The locale is restored before any expectation, so later tests run under the saved locale
  // whatever the outcome.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_STREQ(probe, "0,5") << found;
  EXPECT_EQ(linear.rfind("-1.0000000000,-0.9960861057,", 0), 0u);
  EXPECT_TRUE(read);
  // Quoted comma decimals split every value into two non-numeric tokens, so the text is rejected.
  EXPECT_FALSE(commaRead);
  EXPECT_EQ(Points()[7], 0.5);
}

class CurveFile {
 public:
  explicit CurveFile(const std::string& contents)
      : path_(::testing::TempDir() + "kv_curve_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".csv") {
    // Binary mode writes the bytes unchanged, so "\r\n" endings and exact sizes reach the reader
    // as given.
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    std::fwrite(contents.data(), 1, contents.size(), f);
    std::fclose(f);
  }
  // The file is removed when the object leaves scope, one file per test name under the temporary
  // directory.
  ~CurveFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// 512 values, then unread filler up to exactly size bytes.
std::string PaddedCurveText(const char* value, std::size_t size) {
  // The trailing comma ends the 512th value, and the '7' filler is read as an unread 513th token,
  // so only the size decides acceptance.
  std::string text = JoinValues(512, value) + ",";
  text.resize(size, '7');
  return text;
}

TEST_F(DistortionFixture, ImportCurveCsvReadsWholeFilesUpToTheCap) {
  struct Case {
    const char* what;
    std::string contents;
    bool accepted;
  };
  // Both the cap case and the cap + 1 case are built with padding, so they differ by exactly one
  // byte.
  const std::size_t cap = Distortion::kMaxCurveFileBytes;
  const Case cases[] = {
      {"CRLF end", JoinValues(512, "-0.25") + "\r\n", true},
      {"exactly the cap", PaddedCurveText("-0.25", cap), true},
      {"one byte over", PaddedCurveText("-0.25", cap + 1), false},
      {"far over", PaddedCurveText("-0.25", 3 * cap), false},
      {"511 values", JoinValues(511, "-0.25"), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    dist.ApplyCurveOperation(Distortion::kResetToLinear);
    CurveFile file(c.contents);
    // The read target is zero-filled so that nothing depends on uninitialised values.
    Distortion::CurveValues values{};
    EXPECT_EQ(Distortion::ReadCurveCsv(file.path(), values), c.accepted) << c.what;
    // ReadCurveCsv only fills values. The current curve must still show the reset ramp before the
    // import runs.
    EXPECT_DOUBLE_EQ(Points()[0], -1.0) << c.what;  // reading installs nothing
    EXPECT_EQ(dist.ImportCurveCsv(file.path()), c.accepted) << c.what;
    EXPECT_DOUBLE_EQ(Points()[3], c.accepted ? -0.25 : Ramp(3)) << c.what;
  }
  Distortion::CurveValues values{};
  EXPECT_FALSE(Distortion::ReadCurveCsv(::testing::TempDir() + "kv_no_such_curve.csv", values));
  EXPECT_FALSE(Distortion::ReadCurveCsv("", values));
  // A missing file, an empty path and a directory must each fail without throwing.
  EXPECT_FALSE(Distortion::ReadCurveCsv(::testing::TempDir(), values));  // a directory
  {
    // The path is taken as it is: nothing after a NUL is cut off to name another file.
    CurveFile file(JoinValues(512, "0.5"));
    EXPECT_FALSE(Distortion::ReadCurveCsv(file.path() + std::string(1, '\0') + "x", values));
    EXPECT_TRUE(Distortion::ReadCurveCsv(file.path(), values));
  }
}

// ---- Sample-rate reduction and gate.

TEST_F(DistortionFixture, HoldPeriodFollowsValueAndRate) {
  struct Case {
    double rate;
    double v;
    std::uint32_t hold;
  };
  // The cases fit floor(127 · (1 - v) · rate / 44100), with v clamped to [0, 1]. For example 48000
  // with 0.9 gives 127 · 0.1 · 1.088 = 13.8, so 13, and 96000 with 0 gives 276.46, so 276.
  const Case cases[] = {
      {44100.0, 1.0, 0},   {44100.0, 0.0, 127}, {96000.0, 0.0, 276}, {44100.0, 0.5, 63},
      {48000.0, 0.9, 13},  {44100.0, 0.999, 0}, {44100.0, 1.5, 0},   {44100.0, -2.0, 127},
  };
  for (const Case& c : cases) {
    dist.SetSampleRate(c.rate);
    dist.SetSampleRateReduction(c.v);
    EXPECT_EQ(dist.HoldPeriod(), c.hold) << c.rate << " " << c.v;
  }
  // A new rate re-derives the period from the stored value; a rate that is no rate is ignored.
  dist.SetSampleRate(44100.0);
  // Set the value at 44100 first, so the next rate change has to recompute the period from the
  // stored value.
  dist.SetSampleRateReduction(0.0);
  dist.SetSampleRate(96000.0);
  EXPECT_EQ(dist.HoldPeriod(), 276u);
  // Zero, negative, NaN and infinite rates are ignored: both the rate and the period keep their
  // previous values.
  for (double bad : {0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity()}) {
    dist.SetSampleRate(bad);
    EXPECT_EQ(dist.SampleRate(), 96000.0) << bad;
    EXPECT_EQ(dist.HoldPeriod(), 276u) << bad;
  }
}

TEST_F(DistortionFixture, ReductionHoldsAndCarriesItsPhaseAcrossBlocks) {
  // 127 · 3.5 / 127 = 3.5 floors to a period of 3, so every third frame passes.
  dist.SetSampleRateReduction(1.0 - 3.5 / 127.0);
  ASSERT_EQ(dist.HoldPeriod(), 3u);
  StereoBuffer io;
  io.Grow(5);
  std::vector<double> out;
  for (int block = 0; block < 2; ++block) {
    for (int i = 0; i < 5; ++i) {
      io.left[i] = block * 5 + i;
      io.right[i] = -(block * 5 + i);
    }
    // A frame passes when the running counter is a multiple of the period; the others repeat the
    // last passed pair. Block two starts at counter 5, so frame 5 holds 3 and frame 6 passes.
    dist.ProcessSampleRateReduction(io, 5);
    for (int i = 0; i < 5; ++i) {
      out.push_back(io.left[i]);
      EXPECT_EQ(io.right[i], -io.left[i]);
    }
  }
  // Both channels are held together. The right channel mirrors the left, checked frame by frame
  // above.
  EXPECT_EQ(out, (std::vector<double>{0, 0, 0, 3, 3, 3, 6, 6, 6, 9}));
  EXPECT_EQ(dist.ReductionCounter(), 10u);

  // Hold period 0 with a factor other than 1 passes everything but still counts.
  dist.SetSampleRateReduction(0.999);
  // With a period of 0 nothing is held, but the counter still advances by the frame count.
  ASSERT_EQ(dist.HoldPeriod(), 0u);
  for (int i = 0; i < 5; ++i) io.left[i] = io.right[i] = 100 + i;
  dist.ProcessSampleRateReduction(io, 5);
  EXPECT_EQ(io.left[4], 104.0);
  EXPECT_EQ(dist.ReductionCounter(), 15u);

  // The pair held last is the last frame that passed; switched off, nothing advances.
  dist.SetSampleRateReduction(1.0 - 3.5 / 127.0);  // counter 15: frame 0 passes, 1-2 hold
  // The counter is 15 here, a multiple of 3, so frame 0 passes and frames 1 and 2 hold it.
  for (int i = 0; i < 5; ++i) io.left[i] = io.right[i] = 200 + i;
  dist.ProcessSampleRateReduction(io, 3);
  EXPECT_EQ(io.left[2], 200.0);
  // Switched off, the stage neither changes frames nor advances the counter, which stays at 15 + 3
  // = 18.
  dist.SetOff(true);
  io.left[0] = 1.0;
  dist.ProcessSampleRateReduction(io, 5);
  EXPECT_EQ(io.left[0], 1.0);
  EXPECT_EQ(dist.ReductionCounter(), 18u);
}

TEST_F(DistortionFixture, GateRemovesEverythingBelowLevelToTheFourth) {
  dist.SetGateLevel(0.5);
  // The threshold is the level to the fourth power: 0.5^4 = 0.0625.
  EXPECT_DOUBLE_EQ(dist.GateThreshold(), 0.0625);
  const double in[] = {0.05, 0.0625, 0.1, -0.5, 0.0, 0.9};
  // The gate compares signed values: -0.5 lies below 0.0625 and is zeroed, while 0.0625 itself is
  // kept.
  const double gated[] = {0.0, 0.0625, 0.1, 0.0, 0.0, 0.9};
  StereoBuffer io;
  io.Grow(6);
  auto run = [&] {
    for (int i = 0; i < 6; ++i) io.left[i] = io.right[i] = in[i];
    dist.ProcessGate(io, 6);
  };
  run();
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(io.left[i], gated[i]) << i;
    EXPECT_EQ(io.right[i], gated[i]) << i;
  }
  dist.SetOff(true);
  run();
  EXPECT_EQ(io.left[3], -0.5);
  dist.SetOff(false);
  // A gate level of 0 turns the gate off, just as switching the stage off does.
  dist.SetGateLevel(0.0);
  run();
  EXPECT_EQ(io.left[3], -0.5);
}

// A curve that does not pass through 0 must not turn silence into a constant: a program change
// between such curves would step that constant and thump behind the equaliser's low cut.
TEST_F(DistortionFixture, SilenceStaysSilentThroughEveryCurveAndMode) {
  // All 42 types are run in all three modes at full drive on silent input.
  constexpr int kFrames = 256;
  StereoBuffer io;
  io.Grow(kFrames);
  dist.SetBlockSize(kFrames);
  dist.SetDrive(1.0);
  // Clearing before each run means any nonzero output can only come from the curve's value at 0.
  for (int type = 0; type < Distortion::kCurveTypeCount; ++type) {
    for (double mode : {0.0, 0.5, 1.0}) {
      dist.SetCurveType(TypeValue(type));
      dist.SetMode(mode);
      io.Clear(kFrames);
      dist.Process(io, nullptr, kFrames);
      for (int i = 0; i < kFrames; ++i) {
        ASSERT_EQ(io.left[i], 0.0) << "type " << type << " mode " << mode << " frame " << i;
        ASSERT_EQ(io.right[i], 0.0) << "type " << type << " mode " << mode << " frame " << i;
      }
    }
  }
}

// Raising a curve by a constant changes neither the sound nor the display, but the stored points
// and their text keep the constant.
TEST_F(DistortionFixture, ACurvesOutputAtZeroIsTakenOffSoundAndDisplayButNotItsPoints) {
  Distortion raised(&Bank());
  raised.Init();
  for (Distortion* d : {&dist, &raised}) {
    d->SetCurveType(TypeValue(21));
    d->SetMode(0.5);
    d->SetDrive(0.7);
  }
  double* points = raised.CurrentCurve()->Points();
  // Both curves are set from the same clamped values, so they differ by exactly 0.2 at every
  // point.
  for (int k = 0; k < kPoints; ++k) points[k] = std::clamp(points[k] * 0.8 + 0.2, -1.0, 1.0);
  double* plain = dist.CurrentCurve()->Points();
  // plain is written from the already clamped raised points, so a constant offset holds even where
  // clamping applied.
  for (int k = 0; k < kPoints; ++k) plain[k] = points[k] - 0.2;
  const std::string text = raised.CurveToText();

  constexpr int kFrames = 300;
  StereoBuffer a, b;
  a.Grow(kFrames);
  b.Grow(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    a.left[i] = b.left[i] = 0.6 * std::sin(0.05 * i);
    a.right[i] = b.right[i] = 0.4 * std::cos(0.07 * i);
  }
  // Neither Distortion has a block size set; a 300-frame block is still processed whole.
  dist.Process(a, nullptr, kFrames);
  raised.Process(b, nullptr, kFrames);
  for (int i = 0; i < kFrames; ++i) {
    ASSERT_NEAR(a.left[i], b.left[i], 1e-12) << i;
    ASSERT_NEAR(a.right[i], b.right[i], 1e-12) << i;
  }

  // The display, too, must hide the offset: both the curve samples and the shaped sine.
  double curveA[128], curveB[128], sineA[120], sineB[120];
  dist.RenderDisplay(curveA, nullptr, sineA);
  raised.RenderDisplay(curveB, nullptr, sineB);
  for (int i = 0; i < 128; ++i) ASSERT_NEAR(curveA[i], curveB[i], 1e-12) << i;
  for (int i = 0; i < 120; ++i) ASSERT_NEAR(sineA[i], sineB[i], 1e-12) << i;
  EXPECT_EQ(raised.CurveToText(), text);
  // The stored point keeps the +0.2, checked against the factory value put through the same
  // transform.
  EXPECT_DOUBLE_EQ(raised.CurrentCurve()->Points()[256], std::clamp(
      raised.FactoryCurveData(21)[256] * 0.8 + 0.2, -1.0, 1.0));
}

// ---- Display.

TEST_F(DistortionFixture, RenderDisplayShowsCurveAndShapedSine) {
  double curve[128], sine[120];
  // The 128 display samples span [-1, 1] evenly, so sample i sits at i · 2/127 - 1, and the
  // 120-point sine covers one full cycle.
  dist.RenderDisplay(curve, nullptr, sine);
  EXPECT_DOUBLE_EQ(curve[0], -1.0);
  // On the ramp the display value equals the sample's own input position, here 64 · 2/127 - 1.
  EXPECT_NEAR(curve[64], 64 * (2.0 / 127) - 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(curve[127], 1.0);
  // Sample 30 of 120 is a quarter cycle, sin(π/2) = 1. With drive 0 the wet share is 0, so the
  // sine passes unchanged.
  EXPECT_NEAR(sine[30], 1.0, 1e-12);  // drive 0: the plain sine
  EXPECT_EQ(sine[0], 0.0);

  // An edit shows at once, and the sine through the distortion advances its drive smoother.
  dist.CurrentCurve()->Points()[511] = 0.5;
  // SetDrive only sets the target. The smoother starts from 0 and moves only as frames are
  // processed.
  dist.SetDrive(1.0);
  dist.SetMode(0.0);
  dist.RenderDisplay(curve, nullptr, sine);
  EXPECT_DOUBLE_EQ(curve[127], 0.5);
  // Each of the 120 sine samples steps the smoother once toward 1, leaving it at 1 - 0.9777^120.
  EXPECT_NEAR(dist.SmoothedDrive(), 1.0 - std::pow(0.9777, 120), 1e-12);
  EXPECT_LT(sine[30], 1.0);
}

// The display shapes its sine in buffers of its own but must show what Process would play.
TEST_F(DistortionFixture, RenderDisplaySineMatchesProcess) {
  Distortion audio(&Bank());
  audio.Init();
  for (Distortion* d : {&dist, &audio}) {
    d->SetCurveType(TypeValue(21));
    // Interpolation 0.75 maps to mode 3, so the match is checked with an interpolation other than
    // the default.
    d->SetInterpolation(0.75);
    d->SetMode(1.0);
    d->SetDrive(0.8);
  }
  StereoBuffer io;
  io.Grow(120);
  double curve[128], sine[120];
  for (int call = 0; call < 3; ++call) {
    for (int i = 0; i < 120; ++i) io.left[i] = io.right[i] = std::sin(2.0 * std::numbers::pi * i / 120);
    // audio's Process and dist's RenderDisplay both shape the same one-cycle sine from the same
    // smoother state on every call.
    audio.Process(io, nullptr, 120);
    dist.RenderDisplay(curve, nullptr, sine);
    for (int i = 0; i < 120; ++i) ASSERT_DOUBLE_EQ(sine[i], io.left[i]) << call << " " << i;
  }
  // After three calls both smoothers have stepped 360 times and must agree exactly.
  EXPECT_EQ(dist.SmoothedDrive(), audio.SmoothedDrive());
}

}  // namespace

namespace {

// The distortion's shaping as plain per-channel code: the curve read from a copy of the block,
// the drive smoother stepped every frame (curve types whose boost gain scale is 1).
void PlainShaping(const Distortion& d, double& driveState, double* left, double* right,
                  const double* modulation, int n) {
  // The reference reads the same curve and lookup the distortion uses, so only the block structure
  // and the arithmetic order are under test.
  const DistortionCurve& curve = *d.CurrentCurve();
  // The curve's output at 0 is subtracted below, which keeps silence at zero for curves that do
  // not pass through 0.
  const double zeroOutput = curve.Lookup(0.0, curve.Points());
  // All lookups read copies taken before any write. With one buffer as both channels, the right
  // channel still shapes the original input.
  std::vector<double> shapedL(left, left + n), shapedR(right, right + n);
  for (int i = 0; i < n; ++i) {
    shapedL[i] = curve.Lookup(shapedL[i], curve.Points());
    shapedR[i] = curve.Lookup(shapedR[i], curve.Points());
  }
  const auto clamp = [](double x) { return x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x); };
  for (int i = 0; i < n; ++i) {
    // The smoother steps once per frame before use, so frame 0 already sees one step from the
    // state passed in.
    driveState = Quarnholt::kSmoothingPole * driveState + Quarnholt::kSmoothingStep * d.Drive();
    const double e = modulation ? driveState * modulation[i] : driveState;
    // Mode 0 doubles e; the boost modes add e · kBoostGain to 1. The per-type gain scale is left
    // out, so this reference holds only for types whose scale is 1.
    const double g = d.Mode() == 0 ? 2.0 * e : 1.0 + e * Distortion::kBoostGain;
    double yl = clamp(g * (shapedL[i] - zeroOutput));
    double yr = clamp(g * (shapedR[i] - zeroOutput));
    if (d.Mode() == 2) {
      yl = 2.0 * std::sin(yl * (std::numbers::pi / 2.0));
      yr = 2.0 * std::sin(yr * (std::numbers::pi / 2.0));
    }
    // The wet share is e/2: dry at e = 0, and an even mix at e = 1.
    const double h = e * 0.5;
    left[i] = (1.0 - h) * left[i] + h * yl;
    // With one buffer, this read sees the left result just written to the same element. Process
    // must keep the same write order.
    right[i] = (1.0 - h) * right[i] + h * yr;
  }
}

}  // namespace

// The block path reads both channels in two lanes (SSE2) or two frames of both in four (AVX2,
// an odd last frame alone) and holds a settled drive as a constant; both widths must give the
// plain code's bits in every mode and interpolation, with and without the envelope, while the
// drive moves and long after it settled, with a silent channel and with one buffer as both
// channels.
TEST(DistortionBlockPath, GivesThePlainCodesBits) {
  struct Case {
    double mode;
    double interpolation;
    bool envelope;
    bool oneBuffer;
  };
  const Case cases[] = {{0.5, 1.0, false, false}, {0.0, 0.25, true, false}, {1.0, 0.5, false, false},
                        {0.5, 0.75, true, true},  {0.5, 0.0, false, true}};
  for (bool plainLanes : {true, false}) {
    // The switch object lives for the whole loop body, so every case runs once under each lane
    // setting.
    const test_support::LaneSwitch laneSwitch(plainLanes);
    for (const Case& c : cases) {
      Distortion d(&Bank());
      d.Init();
      d.SetCurveType(TypeValue(20));
      d.SetMode(c.mode);
      d.SetInterpolation(c.interpolation);
      double driveState = 0.0;
      // An odd frame count leaves the last frame alone in the wider path.
      constexpr int kFrames = 257;
      std::vector<double> env(kFrames);
      for (int i = 0; i < kFrames; ++i) env[i] = (i % 97) / 97.0;
      for (int block = 0; block < 40; ++block) {
        // The drive rises over the first four blocks, so the smoother moves, then stays at 0.9
        // long enough to settle.
        d.SetDrive(block < 4 ? 0.2 * (block + 1) : 0.9);
        std::vector<double> left(kFrames), right(kFrames);
        for (int i = 0; i < kFrames; ++i) {
          left[i] = 1.2 * std::sin(0.029 * (i + block * kFrames));
          // Every sixth block, offset by one, has a silent right channel.
          right[i] = block % 6 == 1 ? 0.0 : 0.8 * std::cos(0.011 * (i + block * kFrames));
        }
        std::vector<double> expectL = left, expectR = right;
        const double* modulation = c.envelope ? env.data() : nullptr;
        // driveState carries across blocks just as the Distortion's own smoother does, so the two
        // must stay in step.
        PlainShaping(d, driveState, expectL.data(), c.oneBuffer ? expectL.data() : expectR.data(), modulation,
                     kFrames);
        StereoBuffer io;  // a borrowed view of the vectors
        io.left = left.data();
        io.right = c.oneBuffer ? left.data() : right.data();
        io.size = io.capacity = kFrames;
        d.Process(io, modulation, kFrames);
        // The pointers are cleared before io leaves scope, because the storage belongs to the
        // vectors.
        io.left = io.right = nullptr;
        for (int i = 0; i < kFrames; ++i) {
          // Outputs are compared as raw bits, so even last-bit rounding differences or a sign flip
          // on zero fail the test.
          ASSERT_EQ(std::bit_cast<std::uint64_t>(left[i]), std::bit_cast<std::uint64_t>(expectL[i]))
              << "mode " << c.mode << " block " << block << " frame " << i;
          if (!c.oneBuffer) {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(right[i]), std::bit_cast<std::uint64_t>(expectR[i]))
                << "mode " << c.mode << " block " << block << " frame " << i;
          }
        }
        // The smoothed drive must match exactly after each block, including the blocks after it
        // has settled.
        ASSERT_EQ(d.SmoothedDrive(), driveState);
      }
    }
  }
}
