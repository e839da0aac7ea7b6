/*
 * Tests the bank of 512-point distortion tables and the helper functions used to build them. The
 * checks cover which keys hold a table, reference values at chosen positions, the mapping from
 * curve type to entry, and reproducible use of the shared random generator. Every test reads one
 * bank through Bank(), so the bank is built by whichever test runs first. Another bank is then
 * built after extra draws to show the tables and the generator's final position do not depend on
 * that order.
 */
#include "effects/DistortionDataProvider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "base/ClampBufferToUnit.h"
#include "base/Random.h"
#include "effects/DistortionCurve.h"

namespace {

using Quarnholt::DistortionDataProvider;

// Lists 44 keys; every other key from -1 to kKeyCount must give a null entry. The curve types use
// 42 of these keys, leaving out 79 and 81.
const std::set<int> kBankKeys = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  13, 14, 15, 16, 17,
                                 18, 19, 20, 21, 23, 24, 25, 27, 28, 29, 30, 31, 32, 34, 35,
                                 39, 42, 43, 44, 45, 46, 47, 48, 49, 50, 60, 77, 79, 81};

// The function-local static builds the bank once, on first call, and every test in the file then
// shares it.
const DistortionDataProvider& Bank() {
  static const DistortionDataProvider bank;
  return bank;
}

// Checks that a value printed with the given number of decimals reads as expected.
void ExpectPrinted(double value, double expected, int decimals, const std::string& where) {
  // At 6 decimals halfUnit is 5e-7, so a value of -0.4990224 still matches -0.499022 (a difference
  // of 4e-7). The extra 1e-12 allows for rounding in the subtraction.
  const double halfUnit = 0.5 * std::pow(10.0, -decimals);
  EXPECT_LE(std::fabs(value - expected), halfUnit + 1e-12)
      << where << ": got " << value << ", expected " << expected;
}

// Known values at positions 0, 128, 255, 256, 384, 511. The two random families (23-24,
// 27-28) only come out right with seed 1600, the draw order and the discarded draw exactly as
// built; the drawn tables 60 and 77 are stored data.
TEST(DistortionDataProvider, ReferenceRowsComeOutToSixDecimals) {
  struct Row {
    int key;
    double values[6];
  };
  const Row rows[] = {
      {1, {-0.7, -0.499022, -0.001957, 0.001957, 0.502935, 0.7}},
      {2, {-0.775, -0.499022, -0.001957, 0.001957, 0.502935, 0.775}},
      {4, {-0.524199, -0.480637, -0.001957, 0.001957, 0.483068, 0.524199}},
      {13, {-0.831037, -0.710095, 0.091643, -0.091643, 0.715136, 0.747847}},
      {19, {-0.881179, -0.523376, -0.074482, 0.074482, 0.497719, 0.792672}},
      {23, {-0.086153, -0.314883, 0.220563, 0.079895, 0.922769, 0.749978}},
      {24, {-0.728754, -0.631629, -0.442353, -0.401792, 0.285431, 0.127643}},
      {27, {-0.637319, -0.20695, -0.005811, 0.005811, 0.311645, 0.588577}},
      {28, {-0.581957, 0.054193, -0.046657, 0.046657, -0.024528, 0.55387}},
      {30, {-0.833333, -0.624592, -0.417482, 0.584149, 0.79289, 1.0}},
      {46, {-1.0, -0.75711, -0.0, 0.0, 0.493871, 1.0}},
      {50, {-0.95, -0.481022, -0.001707, 0.012759, 0.196382, 1.0}},
      {81, {-0.60028, -0.453622, -0.007364, 0.007364, 0.439653, 0.60028}},
      {60, {-0.977743, -0.848586, -0.0, 0.0, 0.412605, 0.710819}},
      {77, {-0.798364, 0.002411, -0.035981, -0.018769, 0.981658, 0.417615}},
  };
  // Positions 255 and 256 sit on either side of the table's middle, so for most rows they show the
  // jump or mirror across zero. Positions 0 and 511 are the two ends.
  const int positions[6] = {0, 128, 255, 256, 384, 511};
  for (const Row& row : rows) {
    const auto* entry = Bank().FindEntry(row.key);
    ASSERT_NE(entry, nullptr) << "entry " << row.key;
    for (int c = 0; c < 6; ++c) {
      ExpectPrinted(entry->data[positions[c]], row.values[c], 6,
                    "entry " + std::to_string(row.key) + " position " +
                        std::to_string(positions[c]));
    }
  }
}

TEST(DistortionDataProvider, DrawnTablesKeepTheirShape) {
  struct Row {
    int key;
    double values[17];  // positions 0, 32, ..., 480, then 511
  };
  const Row rows[] = {
      {60, {-0.9777, -0.6406, -0.3540, -0.7860, -0.8486, -0.1284, 0.1224, -0.9828, 0.0000,
            -0.7949, -0.0146, -0.2418, 0.4126, 0.6402, 0.5501, 0.6382, 0.7108}},
      {77, {-0.7984, -0.6440, -0.4238, -0.5214, 0.0024, 0.0523, -0.2450, -0.6779, -0.0188,
            0.2450, 0.6738, 0.9817, 0.9817, 0.5050, 0.9813, 0.3525, 0.4176}},
  };
  for (const Row& row : rows) {
    const double* data = Bank().FindEntry(row.key)->data;
    for (int c = 0; c < 17; ++c) {
      // Columns 0 to 15 map to positions 0, 32, …, 480, and the last column maps to 511.
      const int pos = c < 16 ? c * 32 : 511;
      ExpectPrinted(data[pos], row.values[c], 4,
                    "entry " + std::to_string(row.key) + " position " + std::to_string(pos));
    }
  }
}

TEST(DistortionDataProvider, HoldsExactlyTheListedTablesWithinUnitRange) {
  // The loop runs from one below the first key to kKeyCount inclusive, so both out-of-range keys
  // must also return null.
  for (int key = -1; key <= DistortionDataProvider::kKeyCount; ++key) {
    const auto* entry = Bank().FindEntry(key);
    if (kBankKeys.count(key) == 0) {
      EXPECT_EQ(entry, nullptr) << "key " << key;
      continue;
    }
    ASSERT_NE(entry, nullptr) << "key " << key;
    ASSERT_EQ(entry->count, 512) << "key " << key;
    // Both bounds are written as comparisons, so a NaN entry fails this check as well as an
    // out-of-range one.
    for (int k = 0; k < 512; ++k) {
      ASSERT_TRUE(entry->data[k] >= -1.0 && entry->data[k] <= 1.0)
          << "key " << key << " position " << k << " = " << entry->data[k];
    }
  }
  // Entry 0 is the very ramp a fresh curve starts with.
  DistortionCurve linear;
  // Uses exact equality, so entry 0 must match the curve's starting ramp bit for bit.
  for (int k = 0; k < 512; ++k) ASSERT_EQ(Bank().FindEntry(0)->data[k], linear.Points()[k]);
}

TEST(DistortionDataProvider, CurveTypesMapToDistinctHeldEntries) {
  std::set<int> used;
  for (int type = 0; type < DistortionDataProvider::kCurveTypeCount; ++type) {
    const int key = DistortionDataProvider::CurveTypeEntry(type);
    EXPECT_NE(Bank().FindEntry(key), nullptr) << "type " << type;
    used.insert(key);
  }
  // 42 distinct keys means no two curve types share an entry.
  EXPECT_EQ(used.size(), 42u);
  EXPECT_EQ(used.count(79) + used.count(81), 0u);  // the saturator curves are no curve type
  struct Case {
    int type, key;
  };
  // Types -1 and 42 are just outside the type range, and both fall back to entry 0.
  for (const Case& c : {Case{8, 19}, Case{12, 13}, Case{17, 35}, Case{29, 23}, Case{41, 34},
                        Case{-1, 0}, Case{42, 0}}) {
    EXPECT_EQ(DistortionDataProvider::CurveTypeEntry(c.type), c.key) << "type " << c.type;
  }
}

// Reseeding makes a second bank identical whatever was drawn in between, and the bank takes
// exactly 704 + 384 draws, so it leaves the generator where later users expect it.
TEST(DistortionDataProvider, IsReproducibleAndDrawsExactlyItsShare) {
  // Seeds and draws an arbitrary number of values before building the second bank. The tables must
  // still match, which shows the bank sets its own seed.
  Quarnholt::SeedRandom(12345);
  for (int k = 0; k < 77; ++k) Quarnholt::DrawRandom();
  const DistortionDataProvider second;
  const int nextAfterBank = Quarnholt::DrawRandom();

  for (int key : kBankKeys) {
    const double* a = Bank().FindEntry(key)->data;
    const double* b = second.FindEntry(key)->data;
    for (int k = 0; k < 512; ++k) ASSERT_EQ(a[k], b[k]) << "key " << key << " position " << k;
  }

  // Replays seed 1600 and skips 704 + 384 draws. If the next draw equals nextAfterBank, the bank
  // used exactly that many draws from that seed.
  Quarnholt::SeedRandom(1600);
  for (int k = 0; k < 704 + 384; ++k) Quarnholt::DrawRandom();
  EXPECT_EQ(nextAfterBank, Quarnholt::DrawRandom());
}

TEST(TableFunctions, NormalizePeakScalesByTheLargestMagnitude) {
  std::vector<double> zeros(16, 0.0);
  // An all-zero table has a peak of 0. Every value staying exactly 0 shows that no NaN or infinity
  // came out of the scaling.
  NormalizePeak(zeros.data(), 16, 1.0);
  for (double v : zeros) EXPECT_EQ(v, 0.0);

  std::vector<double> table = {0.1, -0.5, 0.25, 0.0};
  // The largest magnitude is 0.5, so every value is scaled by 0.8 / 0.5 = 1.6: 0.1 becomes 0.16
  // and 0.25 becomes 0.4.
  NormalizePeak(table.data(), 4, 0.8);
  EXPECT_DOUBLE_EQ(table[0], 0.16);
  EXPECT_DOUBLE_EQ(table[1], -0.8);  // the negative peak becomes -peak
  EXPECT_DOUBLE_EQ(table[2], 0.4);
  EXPECT_EQ(table[3], 0.0);
}

TEST(TableFunctions, SmoothTablePullsTheEndsThroughItsSeeds) {
  std::vector<double> table(512, 0.0);
  SmoothTable(table.data(), 512);
  // Even an all-zero input comes back with nonzero ends, so the smoothing passes start from fixed
  // end seeds and not from the table's own values.
  EXPECT_NEAR(table[0], -1.0 / 12.0, 1e-6);
  EXPECT_NEAR(table[1], -0.041667, 1e-6);
  EXPECT_NEAR(table[2], -0.020833, 1e-6);
  EXPECT_NEAR(table[509], 0.03125, 1e-6);
  EXPECT_NEAR(table[510], 0.0625, 1e-6);
  EXPECT_NEAR(table[511], 0.125, 1e-6);
  // The seeds' effect dies away before position 40 and after position 469, leaving the middle at
  // zero.
  for (int k = 40; k < 470; ++k) ASSERT_NEAR(table[k], 0.0, 1e-9) << k;

  // Each step is clamped, so a table far outside the unit range comes back inside it.
  std::vector<double> loud(64, 9.0);
  SmoothTable(loud.data(), 64);
  for (double v : loud) ASSERT_TRUE(v >= -1.0 && v <= 1.0);
  EXPECT_EQ(loud[0], 1.0);
  EXPECT_EQ(loud[63], 0.75);  // backward seed (1 + 1) / 4 averaged with 1
}

TEST(TableFunctions, FillLinearRampAndClampBufferToUnit) {
  std::vector<double> ramp(5);
  FillLinearRamp(ramp.data(), 5);
  const double expected[5] = {-1.0, -0.5, 0.0, 0.5, 1.0};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(ramp[k], expected[k]);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> samples = {-3.0, -1.0, -0.25, 0.0, 0.999, 1.0, 7.5, nan};
  // A count of 7 stops before index 7, so the NaN must come back untouched.
  ClampBufferToUnit(samples.data(), 7);  // the NaN lies outside the count
  const double clamped[7] = {-1.0, -1.0, -0.25, 0.0, 0.999, 1.0, 1.0};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(samples[k], clamped[k]) << k;
  EXPECT_TRUE(std::isnan(samples[7]));
  // Clamps the NaN on its own to show what the clamp does with NaN by itself.
  ClampBufferToUnit(samples.data() + 7, 1);
  EXPECT_EQ(samples[7], 1.0);  // max(-1, min(1, NaN)) reads as 1
}

}  // namespace
