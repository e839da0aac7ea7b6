#include "base/Random.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(Random, AJumpLandsWhereAsManyDrawsLeaveTheGenerator) {
  const std::uint32_t before = Quarnholt::RandomState();
  // Counts with every low bit pattern, long ones, and states either side of the wrap.
  const std::uint32_t counts[] = {0u, 1u, 2u, 3u, 7u, 9u, 256u, 1000u, 147457u, (1u << 20) + 3u};
  const std::uint32_t seeds[] = {1u, 4242u, 0xFFFFFFFFu};
  for (std::uint32_t seed : seeds) {
    for (std::uint32_t count : counts) {
      Quarnholt::SeedRandom(seed);
      for (std::uint32_t k = 0; k < count; ++k) Quarnholt::DrawRandom();
      const Quarnholt::RandomJump jump = Quarnholt::RandomJumpOver(count);
      EXPECT_EQ(jump.From(seed), Quarnholt::RandomState())
          << "seed " << seed << ", " << count << " draws";
      // One jump after another is the jump over both.
      const Quarnholt::RandomJump both = jump.Then(Quarnholt::RandomJumpOver(5u));
      EXPECT_EQ(both.From(seed), Quarnholt::RandomJumpOver(count + 5u).From(seed)) << count;
    }
  }
  // A state of one's own draws the shared generator's sequence.
  Quarnholt::SeedRandom(99u);
  std::uint32_t own = 99u;
  for (int k = 0; k < 10; ++k) EXPECT_EQ(Quarnholt::NextRandom(own), Quarnholt::DrawRandom()) << k;
  Quarnholt::SeedRandom(before);
}
