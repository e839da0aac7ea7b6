#include "effects/EnvFollower.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Quarnholt::EnvFollower;

TEST(EnvFollower, CoefficientsFollowTimesAndSampleRate) {
  EnvFollower f;
  EXPECT_EQ(f.AttackSeconds(), 0.3);
  EXPECT_EQ(f.ReleaseSeconds(), 0.3);
  EXPECT_EQ(f.AttackCoefficient(), std::exp(-1.0 / (44100.0 * 0.3)));

  // As the plug-in sets it up: before the first reset it works at 44100 Hz.
  f.SetTimes(0.01, 0.5);
  EXPECT_EQ(f.AttackCoefficient(), std::exp(-1.0 / (44100.0 * 0.01)));
  EXPECT_EQ(f.ReleaseCoefficient(), std::exp(-1.0 / (44100.0 * 0.5)));

  f.SetSampleRate(48000.0);
  EXPECT_EQ(f.AttackCoefficient(), std::exp(-1.0 / (48000.0 * 0.01)));
  EXPECT_EQ(f.ReleaseCoefficient(), std::exp(-1.0 / (48000.0 * 0.5)));

  for (double bad : {0.0, -48000.0, std::nan("")}) {
    f.SetSampleRate(bad);
    EXPECT_EQ(f.SampleRate(), 48000.0);
    EXPECT_EQ(f.AttackCoefficient(), std::exp(-1.0 / (48000.0 * 0.01)));
  }
}

// Rising levels move with the attack coefficient, falling ones with the release coefficient;
// the level is of the magnitude, limited to 1, and each side follows its own channel.
TEST(EnvFollower, EyesRiseFastAndFallSlowly) {
  EnvFollower f;
  f.SetTimes(0.01, 0.5);
  const double a = f.AttackCoefficient();
  const double r = f.ReleaseCoefficient();

  for (int i = 0; i < 100; ++i) f.FollowFrame(-3.0, 0.0);
  EXPECT_NEAR(f.LeftLevel(), 1.0 - std::pow(a, 100), 1e-12);
  EXPECT_EQ(f.RightLevel(), 0.0);

  const double peak = f.LeftLevel();
  const double left[3] = {0.0, 0.0, 0.0};
  const double right[3] = {0.5, 0.5, 0.5};
  f.FollowBlock(left, right, 3);
  EXPECT_NEAR(f.LeftLevel(), peak * r * r * r, 1e-12);
  EXPECT_NEAR(f.RightLevel(), 0.5 * (1.0 - a * a * a), 1e-12);
  EXPECT_EQ(f.Level(true), f.LeftLevel());
  EXPECT_EQ(f.Level(false), f.RightLevel());

  // A new rate leaves the levels where they are.
  f.SetSampleRate(96000.0);
  EXPECT_NEAR(f.LeftLevel(), peak * r * r * r, 1e-12);
}

}  // namespace
