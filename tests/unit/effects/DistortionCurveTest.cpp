#include "effects/DistortionCurve.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "base/Random.h"
#include "base/StereoBuffer.h"
#include "tests/support/LaneSwitch.h"

namespace {

constexpr std::uint32_t kModes[] = {0, 1, 2, 3, 4};

// A five-point curve (inputs -1, -0.5, 0, 0.5, 1) bent enough that every interpolation gives a
// different value between the points.
void MakeFivePointCurve(DistortionCurve& curve) {
  curve.Resize(5);
  const double y[5] = {0.0, 0.5, -0.5, 1.0, 0.25};
  for (int k = 0; k < 5; ++k) curve.Points()[k] = y[k];
}

TEST(DistortionCurve, NewCurveIsTheLinearRampWithHermite) {
  DistortionCurve curve;
  EXPECT_EQ(curve.PointCount(), 512);
  EXPECT_EQ(curve.LastIndex(), 511.0);
  EXPECT_EQ(curve.InterpolationMode(), 4u);
  EXPECT_EQ(curve.Points()[0], -1.0);
  EXPECT_EQ(curve.Points()[511], 1.0);
  EXPECT_EQ(curve.WorkingPoints()[511], 1.0);
  for (double x : {-0.9, -0.3, 0.0, 0.41, 0.77})
    EXPECT_NEAR(curve.Lookup(x, curve.Points()), x, 1e-12);
}

// Worked by hand from the five-point curve: between points 1 and 2 at t = 0.5, between 2 and 3
// at t = 0.25, and between 3 and 4 at t = 0.5, where the far neighbour is clamped to the end.
TEST(DistortionCurve, EachInterpolationBetweenThePoints) {
  struct Case {
    double x;
    double expected[5];  // none, linear, cosine, cubic, hermite
  };
  const Case cases[] = {
      {-0.25, {0.5, 0.0, 0.0, -0.125, -0.0625}},
      {0.125, {-0.5, -0.125, -0.28033008588991, -0.23046875, -0.248046875}},
      {0.75, {1.0, 0.625, 0.625, 0.8125, 0.71875}},
  };
  DistortionCurve curve;
  MakeFivePointCurve(curve);
  for (const Case& c : cases) {
    for (std::uint32_t mode : kModes) {
      curve.SetInterpolationMode(mode);
      EXPECT_NEAR(curve.Lookup(c.x, curve.Points()), c.expected[mode], 1e-12)
          << "x " << c.x << " mode " << mode;
    }
  }
  // Modes of 5 and above read as cubic.
  curve.SetInterpolationMode(7);
  EXPECT_NEAR(curve.Lookup(0.125, curve.Points()), -0.23046875, 1e-12);
}

TEST(DistortionCurve, EndsOutOfRangeAndNaNStayOnTheTable) {
  DistortionCurve curve;
  MakeFivePointCurve(curve);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x;
    double expected;
  };
  const Case cases[] = {{-1.0, 0.0}, {1.0, 0.25},  {1.5, 0.25}, {-1.5, 0.0},
                        {inf, 0.25}, {-inf, 0.0}, {1e300, 0.25},
                        {nan, -0.5}};  // a NaN reads the centre point
  for (std::uint32_t mode : {0u, 1u, 2u, 3u, 4u, 9u}) {
    curve.SetInterpolationMode(mode);
    for (const Case& c : cases)
      EXPECT_EQ(curve.Lookup(c.x, curve.Points()), c.expected) << "x " << c.x << " mode " << mode;
  }
}

TEST(DistortionCurve, InputOnAPointReturnsThatPoint) {
  DistortionCurve curve;
  double* y = curve.Points();
  for (int k = 0; k < 512; ++k) y[k] = std::sin(k * 0.37) * 0.9;
  for (std::uint32_t mode : kModes) {
    curve.SetInterpolationMode(mode);
    EXPECT_EQ(curve.Lookup(1.0, y), y[511]) << "mode " << mode;
    EXPECT_EQ(curve.Lookup(-1.0, y), y[0]) << "mode " << mode;
    for (int k : {1, 17, 255, 256, 300, 510}) {
      const double x = k * (2.0 / 511) - 1.0;
      // Tolerance: the position k may land a rounding step below k.
      EXPECT_NEAR(curve.Lookup(x, y), y[k], 1e-9) << "point " << k << " mode " << mode;
    }
  }
}

TEST(DistortionCurve, CosineAtHalfwayIsThePlainAverage) {
  DistortionCurve curve;
  curve.SetInterpolationMode(2);
  double* y = curve.Points();
  y[100] = 0.3;
  y[101] = -0.7;
  const double x = 100.5 * (2.0 / 511) - 1.0;
  EXPECT_NEAR(curve.Lookup(x, y), -0.2, 1e-12);
}

TEST(CubicInterpolate, EndsAreExactAndFlatDataStaysFlat) {
  // At the ends the polynomial is not evaluated, so even unusable outer points do not leak in.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(CubicInterpolate(nan, 0.3, -0.6, nan, 0.0), 0.3);
  EXPECT_EQ(CubicInterpolate(nan, 0.3, -0.6, nan, 1.0), -0.6);
  for (double t : {0.0, 0.1, 0.25, 0.5, 0.9, 0.999, 1.0})
    EXPECT_NEAR(CubicInterpolate(0.42, 0.42, 0.42, 0.42, t), 0.42, 1e-15) << "t " << t;
  // Worked by hand: a0 = 2, a1 = -2.5, a2 = -0.5.
  EXPECT_DOUBLE_EQ(CubicInterpolate(0.0, 0.5, -0.5, 1.0, 0.5), -0.125);
}

TEST(DistortionCurve, ResizeKeepsOrReplacesTheArrays) {
  DistortionCurve curve;
  double* before = curve.Points();
  before[3] = 0.123;
  curve.Resize(64);
  EXPECT_EQ(curve.PointCount(), 64);
  EXPECT_EQ(curve.LastIndex(), 63.0);
  EXPECT_EQ(curve.Points(), before);
  EXPECT_EQ(curve.PointCapacity(), 512);
  EXPECT_EQ(curve.Points()[3], 0.123);
  EXPECT_EQ(curve.Lookup(1.0, curve.Points()), curve.Points()[63]);

  curve.Resize(1024);
  EXPECT_EQ(curve.PointCapacity(), 1024);
  EXPECT_EQ(curve.WorkingCapacity(), 1024);
  EXPECT_EQ(curve.Points()[3], 0.0);  // old points are lost when an array grows
  curve.ResetLinear();
  EXPECT_EQ(curve.Points()[0], -1.0);
  EXPECT_EQ(curve.Points()[1023], 1.0);
  EXPECT_EQ(curve.WorkingPoints()[1023], 1.0);
}

TEST(DistortionCurve, ProcessBlockShapesBothChannelsThroughASnapshot) {
  DistortionCurve curve;
  curve.SetInterpolationMode(1);
  double* y = curve.Points();
  for (int k = 0; k < 512; ++k) y[k] = -y[k] * 0.5;  // inverted, half level

  StereoBuffer io;
  ASSERT_TRUE(io.Grow(8));
  const double in[8] = {-1.0, -0.5, 0.0, 0.25, 0.5, 1.0, 2.0, 0.3};
  for (int k = 0; k < 8; ++k) {
    io.left[k] = in[k];
    io.right[k] = -in[k];
  }
  curve.ProcessBlock(io, 7);  // the last frame is outside the block
  for (int k = 0; k < 7; ++k) {
    const double x = in[k] > 1.0 ? 1.0 : in[k];
    EXPECT_NEAR(io.left[k], -0.5 * x, 1e-12) << k;
    EXPECT_NEAR(io.right[k], 0.5 * x, 1e-12) << k;
  }
  EXPECT_EQ(io.left[7], 0.3);
  EXPECT_EQ(io.right[7], -0.3);
  for (int k = 0; k < 512; ++k) ASSERT_EQ(curve.WorkingPoints()[k], y[k]);
}

}  // namespace

namespace {

template <class T>
std::uint64_t Bits(T v) {
  return std::bit_cast<std::uint64_t>(v);
}

}  // namespace

// The block path reads both channels of a frame at once (two frames at once in the four-lane
// form, an odd last frame alone); every lane of both widths must give the scalar reader's bits,
// at every point count (the lane reader's repeated end points stand in for the scalar reader's
// clamped indices) and for inputs on points, between them, outside and NaN.
TEST(DistortionCurve, BlockShapingGivesTheScalarReadersBits) {
  for (bool plainLanes : {true, false}) {
    const test_support::LaneSwitch laneSwitch(plainLanes);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> inputs = {-1.0, 1.0, 0.0, -0.0, 1.5, -7.0, inf, -inf, nan, 0.999999, -0.999999};
    Quarnholt::SeedRandom(7);
    for (int k = 0; k < 300; ++k) inputs.push_back(2.4 * Quarnholt::DrawRandom() / Quarnholt::kRandomMax - 1.2);
    const int n = static_cast<int>(inputs.size());
    for (std::uint16_t count : {std::uint16_t{1}, std::uint16_t{2}, std::uint16_t{3}, std::uint16_t{64},
                                std::uint16_t{512}, std::uint16_t{0}}) {
      for (std::uint32_t mode : {0u, 1u, 2u, 3u, 4u, 7u}) {
        DistortionCurve curve;
        curve.Resize(count);
        curve.SetInterpolationMode(mode);
        for (int k = 0; k < count; ++k) curve.Points()[k] = std::sin(k * 0.91 + count) * 0.95;
        for (int k = 0; k < n; ++k) {
          const double x = k % 3 == 0 && count > 1 ? (k % count) * (2.0 / (count - 1)) - 1.0 : inputs[k];
          inputs[k] = x;
        }
        StereoBuffer io;
        ASSERT_TRUE(io.Grow(n));
        for (int k = 0; k < n; ++k) {
          io.left[k] = inputs[k];
          io.right[k] = inputs[n - 1 - k];
        }
        curve.ProcessBlock(io, n);
        for (int k = 0; k < n; ++k) {
          const double* y = curve.WorkingPoints();
          ASSERT_EQ(Bits(io.left[k]), Bits(curve.Lookup(inputs[k], y)))
              << "count " << count << " mode " << mode << " x " << inputs[k];
          ASSERT_EQ(Bits(io.right[k]), Bits(curve.Lookup(inputs[n - 1 - k], y)))
              << "count " << count << " mode " << mode << " x " << inputs[n - 1 - k];
        }
      }
    }
  }
}
