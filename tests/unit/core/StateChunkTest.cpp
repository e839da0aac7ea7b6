/*
 * Tests StateChunk's byte encoding: values are appended little-endian, each Get reads at a
 * position and answers the next one, and a read that would run past the end answers −1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/iplug/StateChunk.h"

TEST(StateChunkTest, LittleEndianLayout) {
  StateChunk c;
  c.PutU32(0x70666674);
  // −2 in two's complement is FE FF FF FF; 1.0 as an IEEE double ends in F0 3F.
  c.PutInt32(-2);
  c.PutDouble(1.0);
  ASSERT_EQ(c.Size(), 16);
  const std::uint8_t expected[16] = {0x74, 0x66, 0x66, 0x70, 0xFE, 0xFF, 0xFF, 0xFF,
                                     0,    0,    0,    0,    0,    0,    0xF0, 0x3F};
  EXPECT_EQ(std::memcmp(c.Data(), expected, 16), 0);
  std::uint32_t magic = 0;
  std::int32_t minus2 = 0;
  double one = 0.0;
  int p = c.GetU32(&magic, 0);
  p = c.GetInt32(&minus2, p);
  p = c.GetDouble(&one, p);
  EXPECT_EQ(p, 16);
  EXPECT_EQ(magic, 0x70666674u);
  EXPECT_EQ(minus2, -2);
  EXPECT_EQ(one, 1.0);
}

TEST(StateChunkTest, ReadsThatDoNotFitAnswerMinusOne) {
  StateChunk c;
  c.PutU32(7);
  double d = 5.0;
  EXPECT_EQ(c.GetDouble(&d, 0), -1);
  // The failed read leaves its target untouched.
  EXPECT_EQ(d, 5.0);
  std::uint32_t u = 0;
  EXPECT_EQ(c.GetU32(&u, -1), -1);
  EXPECT_EQ(c.GetU32(&u, 1), -1);
  // A huge length must not fit, while a zero-length read at the very end does.
  EXPECT_FALSE(c.Fits(0, INT64_MAX));
  EXPECT_TRUE(c.Fits(4, 0));
}
