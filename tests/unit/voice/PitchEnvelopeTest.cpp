/*
 * Checks PitchEnvelope's values, its run-filling method and its display curve against worked
 * numbers. The envelope rises linearly from 1 to a peak, falls back to 1 over the set duration
 * with a curve set by power, and is pulled down by a linear drift. Each test builds a fresh
 * envelope, applies setters, then queries it. Values must match Value frame by frame, bit for bit.
 */
#include "voice/PitchEnvelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using Quarnholt::PitchEnvelope;

// One envelope setting plus the value expected at tSeconds; what labels a failing case.
struct ValueCase {
  const char* what;
  double amount, durationSeconds, power, down, tSeconds, expected;
};

TEST(PitchEnvelope, RiseFallAndDrift) {
  // Amount 0.2 gives a peak of 1 + 20 * 0.2 = 5 at 7 ms, so 3.5 ms gives 3. The fall then takes
  // durationSeconds: power 0.05 falls linearly (0.057 s gives 3), power 0.1 squares it (1 + 4 *
  // 0.25 = 2). Down drifts linearly to 1 - down over duration plus 7 ms, e.g. 0.5 * 0.0535 / 0.107
  // = 0.25.
  const ValueCase cases[] = {
      {"start", 0.2, 0.1, 0.0, 0.0, 0.0, 1.0},
      {"halfway up", 0.2, 0.1, 0.0, 0.0, 0.0035, 3.0},
      {"peak at 7 ms", 0.2, 0.1, 0.0, 0.0, 0.007, 5.0},
      {"linear fall (power 0.05)", 0.2, 0.1, 0.05, 0.0, 0.057, 3.0},
      {"square fall (power 0.1)", 0.2, 0.1, 0.1, 0.0, 0.057, 2.0},
      {"back at 1 after the duration", 0.2, 0.1, 0.1, 0.0, 0.107, 1.0},
      {"drift during the rise", 0.0, 0.1, 0.0, 0.5, 0.00535, 1.0 - 0.5 * 0.05},
      {"drift during the fall", 0.0, 0.1, 0.0, 0.5, 0.0535, 0.75},
      {"drift and fall together", 0.2, 0.1, 0.05, 0.5, 0.057, 3.0 - 0.5 * 0.057 / 0.107},
      {"ends at 1 - down", 0.2, 0.1, 0.05, 0.5, 3.0, 0.5},
      {"down 1 ends at 0", 0.0, 0.1, 0.0, 1.0, 1.0, 0.0},
      {"duration 0", 0.2, 0.0, 0.05, 0.0, 0.007, 1.0},
  };
  for (const ValueCase& c : cases) {
    PitchEnvelope env;
    env.SetAmount(c.amount);
    env.SetDurationSeconds(c.durationSeconds);
    env.SetPower(c.power);
    env.SetDown(c.down);
    EXPECT_NEAR(env.Value(c.tSeconds), c.expected, 1e-9) << c.what;
  }
}

TEST(PitchEnvelope, BypassedGivesOneAndPowerHasAFloor) {
  PitchEnvelope env;
  env.SetAmount(0.5);
  env.SetDown(0.5);
  // Bypass overrides amount and down alike; the power checks below show SetPower raises values
  // under 0.002 to that floor.
  env.SetBypassed(true);
  for (double t : {0.0, 0.005, 0.05, 10.0}) EXPECT_EQ(env.Value(t), 1.0);
  env.SetPower(0.0);
  EXPECT_EQ(env.Power(), 0.002);
  env.SetPower(0.3);
  EXPECT_EQ(env.Power(), 0.3);
}

// A run of frames gives each frame's Value bit for bit: through the rise, the fall and the rest,
// with and without a rise or a drift, bypassed, and where the sample count wraps.
TEST(PitchEnvelope, RunsGiveEachFramesValue) {
  struct RunCase {
    const char* what;
    double amount, durationSeconds, power, down;
    bool bypassed;
    std::uint32_t firstSample;
    double sampleRateHz;
  };
  const RunCase cases[] = {
      {"rise, fall and rest", 0.17, 0.01, 0.818, 0.0, false, 0, 48000.0},
      {"drift only", 0.0, 0.005, 0.3, 0.4, false, 100, 44100.0},
      {"all three, low rate", 0.3, 0.02, 0.05, 0.25, false, 7, 22050.0},
      {"bypassed", 0.5, 0.01, 0.3, 0.5, true, 0, 44100.0},
      {"the count wraps", 0.2, 0.01, 0.3, 0.1, false, UINT32_MAX - 100, 44100.0},
  };
  // The longest envelope here, 27 ms at 22050 Hz (about 595 frames), ends well inside 1500 frames,
  // so the rest is covered too.
  constexpr int kFrames = 1500;
  for (const RunCase& c : cases) {
    PitchEnvelope env;
    env.SetAmount(c.amount);
    env.SetDurationSeconds(c.durationSeconds);
    env.SetPower(c.power);
    env.SetDown(c.down);
    env.SetBypassed(c.bypassed);
    // The pieces run 1, 5, 13, 31, 65 and so on (2n + 3 each), the last cut to the frames left.
    std::vector<double> run(kFrames);
    // In uneven pieces, as the voices ask.
    for (int start = 0, n = 1; start < kFrames; start += n, n = std::min(2 * n + 3, kFrames - start))
      env.Values(c.firstSample + static_cast<std::uint32_t>(start), n, c.sampleRateHz, run.data() + start);
    for (int f = 0; f < kFrames; ++f) {
      // Unsigned addition wraps past UINT32_MAX, so the reference time restarts near 0 exactly as
      // the run's counter does.
      const std::uint32_t sample = c.firstSample + static_cast<std::uint32_t>(f);
      const double expected = env.Value(sample / c.sampleRateHz);
      // Comparing bits catches any difference in rounding between Values and Value.
      ASSERT_EQ(std::bit_cast<std::uint64_t>(run[f]), std::bit_cast<std::uint64_t>(expected))
          << c.what << " frame " << f << ": " << run[f] << " vs " << expected;
    }
  }
}

TEST(PitchEnvelope, DisplayScalesRisesAndKeepsFalls) {
  PitchEnvelope env;
  env.SetAmount(0.2);
  env.SetDurationSeconds(0.1);
  env.SetPower(0.05);
  env.SetDown(0.5);
  double out[PitchEnvelope::kDisplayPoints];
  env.RenderDisplay(out);
  // At t = 0 the value is 1, which the display draws as 0.
  EXPECT_EQ(out[0], 0.0);
  const double t1 = 1.0 / 198.0 * 2.007;  // inside the fall: the factor lies well above 1
  // Values above 1 are divided by 20, so a peak of 5 would draw as 0.2.
  EXPECT_NEAR(out[1], (env.Value(t1) - 1.0) / 20.0, 1e-12);
  EXPECT_GT(out[1], 0.1);
  EXPECT_NEAR(out[197], -0.5, 1e-12);  // after the envelope: 1 - down - 1, unscaled
}

}  // namespace
