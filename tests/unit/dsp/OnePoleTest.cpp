#include "platform/dsp/OnePole.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using Quarnholt::OnePole;
using Quarnholt::SettledTest;

std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Where the two tests part: a state the next step changes only in its bits, and one it changes.
TEST(OnePole, SettledTestsDifferOnlyWhereValuesEqualButBitsDoNot) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double state, target;
    bool sameBits, equalValue;
  } cases[] = {
      {-0.0, 0.0, false, true},  // the step gives +0: equal as values, not as bits
      {0.0, 0.0, true, true},
      {0.5, 0.5, true, true},    // a state at its target stays there exactly
      {0.5, 0.6, false, false},
      {nan, 0.5, true, false},   // a NaN state stays the same NaN, but no NaN equals itself
  };
  for (const auto& c : cases) {
    OnePole<SettledTest::kSameBits> bits;
    OnePole<SettledTest::kEqualValue> values;
    bits.state = values.state = c.state;
    EXPECT_EQ(bits.Settled(c.target), c.sameBits) << c.state << " to " << c.target;
    EXPECT_EQ(values.Settled(c.target), c.equalValue) << c.state << " to " << c.target;
  }
}

// Run gives the numbers of Next sample by sample, gliding (up, down, into the subnormals) or
// settled from the start.
TEST(OnePole, RunGivesTheStepsNumbers) {
  const struct {
    double state, target;
  } cases[] = {{0.3, 0.8}, {0.3, 0.0}, {1e-300, 0.0}, {0.5, 0.5}};
  for (const auto& c : cases) {
    OnePole<> run, steps;
    run.state = steps.state = c.state;
    std::vector<double> out(2000);
    for (int block = 0; block < 4; ++block) {
      run.Run(c.target, out.data(), static_cast<int>(out.size()));
      for (double y : out)
        ASSERT_EQ(Bits(y), Bits(steps.Next(c.target))) << c.state << " to " << c.target << " block " << block;
    }
  }
}

}  // namespace
