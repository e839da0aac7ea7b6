/*
 * Checks that ClampBufferToUnit clamps a buffer in place to [-1, 1] with exactly the bits of the
 * scalar std::max/std::min form, over lengths that are and are not whole lane widths.
 */
#include "base/ClampBufferToUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

double Awkward(int i) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double special[] = {kNaN, -0.0, 0.0, kInf, -kInf, 1.0, -1.0, 1.5, -3.0};
  return i % 3 == 0 ? special[(i / 3) % 9] : 1.7 * std::sin(0.37 * i);
}

// The clamp to [-1, 1] in lanes against std::max(-1, std::min(1, x)), odd lengths included.
TEST(ClampBufferToUnit, LanesGiveTheScalarBits) {
  for (int count : {1, 2, 5, 30}) {
    std::vector<double> samples(count), expect(count);
    for (int i = 0; i < count; ++i) {
      samples[i] = Awkward(i);
      // NaN expects 1.0, because std::min(1.0, NaN) returns 1.0 when NaN < 1.0 is false; -0.0
      // keeps its sign through both calls.
      expect[i] = std::max(-1.0, std::min(1.0, samples[i]));
    }
    ClampBufferToUnit(samples.data(), count);
    for (int i = 0; i < count; ++i) ASSERT_TRUE(SameBits(samples[i], expect[i])) << count << " " << i;
  }
}

}  // namespace
