#include "effects/DistortionStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>
#include <vector>

#include "base/StereoBuffer.h"
#include "effects/DistortionDataProvider.h"
#include "tests/support/LaneSwitch.h"

namespace {

using Quarnholt::DynShaper;

const Quarnholt::DistortionDataProvider& Bank() {
  static const Quarnholt::DistortionDataProvider bank;
  return bank;
}

class StageFixture : public ::testing::Test {
 protected:
  StageFixture() : stage(&Bank()) { stage.DistortionUnit().Init(); }

  // Runs the stage over one block of the given left samples (right = -left); returns the left
  // channel and keeps the right one in lastRight.
  std::vector<double> RunBlock(const std::vector<double>& in, const double* envDist = nullptr,
                          const double* envShaper = nullptr) {
    const int n = static_cast<int>(in.size());
    StereoBuffer io;
    io.Grow(n);
    for (int i = 0; i < n; ++i) {
      io.left[i] = in[i];
      io.right[i] = -in[i];
    }
    stage.Process(io, envDist, envShaper, n);
    lastRight.assign(io.right, io.right + n);
    return std::vector<double>(io.left, io.left + n);
  }

  static void ExpectNear(const std::vector<double>& got, const std::vector<double>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-12) << i;
  }

  DistortionStage stage;
  std::vector<double> lastRight;
};

TEST_F(StageFixture, QuantisationDerivesBitsAndSteps) {
  struct Case {
    double v;
    double q, bits, steps;
  };
  const Case cases[] = {
      {1.0, 1.0, 64.0, 18446744073709551616.0},
      {0.0, 0.0, 1.0, 2.0},
      {0.5, 0.25, 16.75, std::exp2(16.75)},
      {std::sqrt(3.0 / 63.0), 3.0 / 63.0, 4.0, 16.0},
      {std::numeric_limits<double>::quiet_NaN(), 1.0, 64.0, 18446744073709551616.0},
  };
  for (const Case& c : cases) {
    stage.SetQuantization(c.v);
    EXPECT_NEAR(stage.Quantization(), c.q, 1e-15) << c.v;
    EXPECT_NEAR(stage.Bits(), c.bits, 1e-12) << c.v;
    EXPECT_NEAR(stage.Steps() / c.steps, 1.0, 1e-12) << c.v;
  }
}

TEST_F(StageFixture, BitCrusherTruncatesTowardZero) {
  stage.SetQuantization(0.0);  // 1 bit, 2 steps: multiples of 0.5
  const std::vector<double> in = {0.3, 0.7, -0.7, 1.0, -0.3, 0.49, -1.0};
  const std::vector<double> expected = {0.0, 0.5, -0.5, 1.0, 0.0, 0.0, -1.0};
  EXPECT_EQ(RunBlock(in), expected);
  for (std::size_t i = 0; i < in.size(); ++i) EXPECT_EQ(lastRight[i], -expected[i]);

  stage.SetQuantization(std::sqrt(3.0 / 63.0));  // 4 bits, 16 steps
  ExpectNear(RunBlock({0.1, -0.1, 0.99}), {0.0625, -0.0625, 0.9375});

  // Near 64 bits a product beyond the 64-bit integer range is already whole: the sample
  // passes unchanged rather than being saturated. NaN passes too.
  stage.SetQuantization(std::sqrt(0.999));
  ASSERT_GT(stage.Steps() * 2.0, 9.3e18);
  const std::vector<double> big = RunBlock({2.0, -2.0, std::numeric_limits<double>::quiet_NaN()});
  EXPECT_EQ(big[0], 2.0);
  EXPECT_EQ(big[1], -2.0);
  EXPECT_TRUE(std::isnan(big[2]));

  stage.SetQuantization(1.0);
  EXPECT_EQ(RunBlock({0.3}), std::vector<double>{0.3});
}

// From about 53 bits on, steps * x leaves the range where a double holds every integer, and
// near 64 bits it leaves the 64-bit integer range: the result must still be trunc in double.
TEST_F(StageFixture, BitCrusherMatchesTruncAtLargeStepCounts) {
  const double inputs[] = {0.3,  -0.7,   0.999999999, -1.0,  1.0,    0.5000000001,
                           1.75, -3.25,  1e-300,      -1e-17, 0.0,   -0.0};
  for (double bits : {40.0, 52.0, 53.5, 60.0, 62.9, 63.0, 63.99}) {
    stage.SetQuantization(std::sqrt((bits - 1.0) / 63.0));
    ASSERT_NEAR(stage.Bits(), bits, 1e-9);
    const double steps = stage.Steps();
    const std::vector<double> in(std::begin(inputs), std::end(inputs));
    const std::vector<double> out = RunBlock(in);
    for (std::size_t i = 0; i < in.size(); ++i) {
      const double expected = std::trunc(steps * in[i]) / steps;
      EXPECT_EQ(out[i], expected) << bits << " bits, x " << in[i];
      EXPECT_EQ(std::signbit(out[i]), std::signbit(expected)) << bits << " bits, x " << in[i];
      EXPECT_EQ(lastRight[i], std::trunc(steps * -in[i]) / steps) << bits << " bits, x " << in[i];
    }
  }
}

// The crusher works frames side by side in SIMD lanes (the last frames of a block from a padded
// copy): every frame must get trunc(steps x) / steps bit for bit, whatever its place in the
// block, in both lane widths; one buffer as both channels is crushed twice (left, then right).
TEST_F(StageFixture, BitCrusherLanesGiveTruncForEveryFrame) {
  const double inputs[] = {0.3, -0.7, 1e-300, -1e-17, 0.0, -0.0, 2.5, -1.0,
                           std::numeric_limits<double>::infinity(), 0.123456789, -0.987654321};
  const auto crushed = [](double x, double steps) { return std::trunc(steps * x) / steps; };
  const auto same = [](double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  };
  for (bool plainLanes : {false, true}) {
    const test_support::LaneSwitch laneSwitch(plainLanes);
    for (double bits : {1.0, 4.0, 16.75, 53.5, 63.99}) {
      stage.SetQuantization(std::sqrt((bits - 1.0) / 63.0));
      const double steps = stage.Steps();
      for (int n = 1; n <= 11; ++n) {
        SCOPED_TRACE(testing::Message() << bits << " bits, " << n << " frames"
                                        << (plainLanes ? ", two-double lanes" : ""));
        std::vector<double> left(inputs, inputs + n), right(n);
        for (int i = 0; i < n; ++i) right[i] = inputs[(i + 5) % 11] * 0.77;
        std::vector<double> one = left;
        StereoBuffer io;  // a borrowed view of the vectors
        io.left = left.data();
        io.right = right.data();
        io.size = io.capacity = n;
        stage.ProcessBitCrusher(io, n);
        io.left = io.right = one.data();
        stage.ProcessBitCrusher(io, n);
        io.left = io.right = nullptr;
        for (int i = 0; i < n; ++i) {
          EXPECT_TRUE(same(left[i], crushed(inputs[i], steps))) << i;
          EXPECT_TRUE(same(right[i], crushed(inputs[(i + 5) % 11] * 0.77, steps))) << i;
          EXPECT_TRUE(same(one[i], crushed(crushed(inputs[i], steps), steps))) << i;
        }
      }
    }
  }
}

TEST_F(StageFixture, OnlyExactlyZeroSwitchesTheUnitOff) {
  stage.SetQuantization(0.0);
  stage.DistortionUnit().SetGateLevel(0.9);
  stage.DistortionUnit().SetSampleRateReduction(0.0);
  stage.DistortionUnit().SetDrive(1.0);

  stage.SetUnitOnOff(0.0001);
  EXPECT_FALSE(stage.IsBitCrusherOff());
  EXPECT_FALSE(stage.DistortionUnit().IsOff());
  EXPECT_FALSE(stage.Shaper().IsBypassed());
  EXPECT_NE(RunBlock({0.3, 0.3})[1], 0.3);

  stage.SetUnitOnOff(0.0);
  EXPECT_TRUE(stage.IsBitCrusherOff());
  EXPECT_TRUE(stage.DistortionUnit().IsOff());
  EXPECT_TRUE(stage.Shaper().IsBypassed());
  const std::vector<double> in = {0.3, -0.6, 0.01, 0.95};
  EXPECT_EQ(RunBlock(in), in);
  for (std::size_t i = 0; i < in.size(); ++i) EXPECT_EQ(lastRight[i], -in[i]);
}

// The crusher runs before the gate: 0.6 crushes to 0.5, which the gate at 0.55 then removes.
// Run the other way round, 0.6 would pass the gate and come out as 0.5.
TEST_F(StageFixture, CrusherRunsBeforeTheGate) {
  stage.SetQuantization(0.0);
  stage.DistortionUnit().SetGateLevel(std::pow(0.55, 0.25));
  EXPECT_EQ(RunBlock({0.6, 1.0}), (std::vector<double>{0.0, 1.0}));
  EXPECT_EQ(lastRight, (std::vector<double>{0.0, 0.0}));  // the gate is signed
}

TEST_F(StageFixture, EnvelopesReachTheirUnits) {
  Quarnholt::Distortion& dist = stage.DistortionUnit();
  dist.SetMode(0.5);
  dist.SetDrive(1.0);
  stage.Shaper().SetAmount(1.0);
  constexpr int kFrames = 4096;
  const std::vector<double> in(kFrames, 0.125);
  const std::vector<double> zeros(kFrames, 0.0), ones(kFrames, 1.0);

  // A silent envelope holds each unit at zero effect while its smoother still settles.
  EXPECT_EQ(RunBlock(in, zeros.data(), zeros.data()).back(), 0.125);
  // With the distortion held off, the shaper alone lifts 0.125 at its bump's centre.
  EXPECT_NEAR(RunBlock(in, zeros.data(), ones.data()).back(), 0.125 + 0.777, 1e-9);
  // The distortion alone at e = 1, g = 15.44: 0.5 * 0.125 + 0.5 * 1.
  EXPECT_NEAR(RunBlock(in, ones.data(), zeros.data()).back(), 0.5625, 1e-9);
  EXPECT_NEAR(lastRight.back(), -0.5625, 1e-9);
}

TEST_F(StageFixture, SampleRateAndBlockSizeReachTheUnits) {
  stage.DistortionUnit().SetSampleRateReduction(0.0);
  stage.SetSampleRate(96000.0);
  EXPECT_EQ(stage.DistortionUnit().SampleRate(), 96000.0);
  EXPECT_EQ(stage.DistortionUnit().HoldPeriod(), 276u);
  EXPECT_EQ(stage.Shaper().SampleRate(), 96000.0);
  EXPECT_TRUE(stage.SetBlockSize(4096));
  EXPECT_EQ(stage.DistortionUnit().Scratch().size, 4096);
  EXPECT_EQ(stage.DistortionUnit().Scratch().left[4095], 0.0);
}

// ---- Dynamic shaper.

TEST(DynShaper, SelectorsMapValuesToChoices) {
  DynShaper shaper;
  struct Case {
    double v;
    int waveform, mode, polarity;
  };
  const Case cases[] = {{0.0, 0, 0, 0},       {1.0 / 3.0, 1, 1, 1}, {2.0 / 3.0, 1, 2, 1},
                        {1.0, 2, 3, 2},       {0.8, 2, 2, 2},       {-1.0, 0, 0, 0},
                        {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0}};
  for (const Case& c : cases) {
    shaper.SetWaveform(c.v);
    shaper.SetMode(c.v);
    shaper.SetPolarity(c.v);
    EXPECT_EQ(shaper.WaveformChoice(), c.waveform) << c.v;
    EXPECT_EQ(shaper.ModeChoice(), c.mode) << c.v;
    EXPECT_EQ(shaper.PolarityChoice(), c.polarity) << c.v;
  }
  shaper.SetInvert(0.0001);
  EXPECT_TRUE(shaper.IsInverted());
  shaper.SetInvert(0.0);
  EXPECT_FALSE(shaper.IsInverted());
  shaper.SetAmount(0.5);
  EXPECT_EQ(shaper.TargetAmount(), 0.25);
}

// At amount 1 the bump spans magnitudes 0 to 0.25 around 0.125; at amount 0.5 it spans 0.375
// to 0.625. The bump's height is amount * 0.777.
TEST(DynShaper, ShapeSampleByWaveformModeAndInvert) {
  struct Case {
    double waveform, mode;  // selector values
    bool invert;
    double x, amount, expected;
  };
  const double sineQuarter = std::sin(std::numbers::pi / 4.0) * 0.777;
  const Case cases[] = {
      {0, 0, false, 0.125, 1.0, 0.902},
      {0, 0, false, -0.125, 1.0, -0.902},
      {0, 0, false, 0.3, 1.0, 0.3},
      {0, 0, false, 0.0625, 1.0, 0.0625 + sineQuarter},
      {0.5, 0, false, 0.0625, 1.0, 0.0625 + 0.5 * 0.777},  // triangle
      {0.5, 0, false, 0.125, 1.0, 0.902},
      {1, 0, false, 0.0625, 1.0, 0.0625 + 0.777},  // pulse, first half
      {1, 0, false, 0.1875, 1.0, 0.1875},          // pulse, second half
      {0, 0, true, 0.125, 1.0, 0.125 - 0.777},
      {0, 0, false, 0.5, 0.5, 0.5 + 0.5 * 0.777},
      {0, 0, false, 0.7, 0.5, 0.7},
      {0, 1.0 / 3.0, false, 0.125, 1.0, 1.125},              // saturating lift capped at 1
      {0, 1.0 / 3.0, false, 0.5, 0.1, 0.5},                  // outside the bump
      {0, 1.0 / 3.0, true, -0.125, 1.0, -0.125 + 0.777 * 4},  // negative lift is not capped
      {0, 0, false, 0.125, 0.0, 0.125},
  };
  for (const Case& c : cases) {
    DynShaper shaper;
    shaper.SetWaveform(c.waveform);
    shaper.SetMode(c.mode);
    shaper.SetInvert(c.invert ? 1.0 : 0.0);
    EXPECT_NEAR(shaper.ShapeSample(c.x, c.amount), c.expected, 1e-12)
        << "w " << c.waveform << " m " << c.mode << " x " << c.x << " a " << c.amount;
  }
}

TEST(DynShaper, PolarityChoosesWhichSignsAreShaped) {
  DynShaper shaper;
  shaper.SetPolarity(0.5);  // positive only
  EXPECT_EQ(shaper.ShapeSample(-0.125, 1.0), -0.125);
  EXPECT_NEAR(shaper.ShapeSample(0.125, 1.0), 0.902, 1e-12);
  shaper.SetPolarity(1.0);  // negative only
  EXPECT_EQ(shaper.ShapeSample(0.125, 1.0), 0.125);
  EXPECT_EQ(shaper.ShapeSample(0.0, 1.0), 0.0);
  EXPECT_NEAR(shaper.ShapeSample(-0.125, 1.0), -0.902, 1e-12);
}

class ShaperRun : public ::testing::Test {
 protected:
  std::vector<double> RunBlock(const std::vector<double>& in, const double* env = nullptr) {
    const int n = static_cast<int>(in.size());
    StereoBuffer io;
    io.Grow(n);
    for (int i = 0; i < n; ++i) io.left[i] = io.right[i] = in[i];
    shaper.Process(io, env, n);
    return std::vector<double>(io.left, io.left + n);
  }
  DynShaper shaper;
};

TEST_F(ShaperRun, AmountZeroLeavesTheSignalWhateverTheSettings) {
  const std::vector<double> in = {0.125, -0.3, 0.9, 0.0, -1.0};
  for (double mode : {0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0})
    for (double waveform : {0.0, 0.5, 1.0}) {
      shaper.SetMode(mode);
      shaper.SetWaveform(waveform);
      EXPECT_EQ(RunBlock(in), in);
    }
}

TEST_F(ShaperRun, SmoothedAmountSettlesOnTheTarget) {
  shaper.SetAmount(1.0);
  const std::vector<double> out = RunBlock(std::vector<double>(3000, 0.125));
  EXPECT_LT(out[0], 0.2);  // the amount starts from 0
  EXPECT_NEAR(out.back(), 0.902, 1e-9);
  EXPECT_NEAR(shaper.SmoothedAmount(), 1.0, 1e-12);
  std::vector<double> env(3, 0.0);
  EXPECT_EQ(RunBlock({0.125, 0.125, 0.125}, env.data()), (std::vector<double>(3, 0.125)));
}

TEST_F(ShaperRun, BoostModesScaleTheInputByFiveTimesTheAmount) {
  shaper.SetAmount(std::sqrt(0.1));
  shaper.SetMode(2.0 / 3.0);
  // a = 0.1: 0.4 becomes 0.2, outside the bump (0.675 to 0.925); 1.0 becomes 0.5.
  const std::vector<double> out = RunBlock(std::vector<double>(4000, 0.4));
  EXPECT_NEAR(out.back(), 0.2, 1e-9);
  shaper.SetAmount(1.0);
  EXPECT_NEAR(RunBlock(std::vector<double>(4000, 0.025)).back(), 0.125 + 0.777, 1e-6);
  EXPECT_NEAR(RunBlock({0.9}).back(), 1.0, 1e-9);  // boosted past 1 and clamped, outside the bump
}

// Switched off, the shaper fades its amount to 0 over 200 samples instead of stopping at once.
TEST_F(ShaperRun, BypassFadesTheAmount) {
  shaper.SetAmount(1.0);
  RunBlock(std::vector<double>(3000, 0.0));
  shaper.SetBypassed(true);
  const std::vector<double> out = RunBlock(std::vector<double>(300, 0.125));
  EXPECT_NEAR(out[0], shaper.ShapeSample(0.125, 0.995), 1e-9);
  EXPECT_NEAR(out[20], shaper.ShapeSample(0.125, 0.895), 1e-9);
  EXPECT_GT(out[0], out[20]);
  EXPECT_GT(out[20], 0.125);
  EXPECT_EQ(out[199], 0.125);
  EXPECT_EQ(out[299], 0.125);
  EXPECT_TRUE(shaper.IsSkipped());
}

// The boost gain goes from 5a to 1 while the shaper fades out (and back while it fades in), so
// the signal never dips towards silence on the way. a = 0.1: the gain runs 0.5 -> 1, and 0.4
// stays clear of the bump (magnitudes above 0.675) all the way.
TEST_F(ShaperRun, BoostFadeNeverSilencesTheSignal) {
  for (double mode : {2.0 / 3.0, 1.0}) {
    DynShaper s;
    s.SetMode(mode);
    s.SetAmount(std::sqrt(0.1));
    StereoBuffer io;
    io.Grow(4000);
    auto run = [&](int n) {
      for (int i = 0; i < n; ++i) io.left[i] = io.right[i] = 0.4;
      s.Process(io, nullptr, n);
      return std::vector<double>(io.left, io.left + n);
    };
    ASSERT_NEAR(run(4000).back(), 0.2, 1e-9);
    s.SetBypassed(true);
    const std::vector<double> off = run(250);
    for (int i = 0; i < 250; ++i) {
      const double mix = std::max(0.0, 0.995 - 0.005 * i);
      const double gain = 1.0 + mix * (5.0 * s.SmoothedAmount() - 1.0);
      EXPECT_NEAR(off[i], 0.4 * gain, 1e-9) << mode << " " << i;
      EXPECT_GE(off[i], 0.2 - 1e-9) << mode << " " << i;
      if (i > 0) {
        EXPECT_GE(off[i], off[i - 1]) << mode << " " << i;
      }
    }
    EXPECT_EQ(off[249], 0.4);
    s.SetBypassed(false);
    const std::vector<double> on = run(250);
    for (double x : on) EXPECT_GE(x, 0.2 - 1e-9) << mode;
    EXPECT_NEAR(on[249], 0.2, 1e-9);
  }
}

// A fade begun while the amount is 0 still runs to its end: raising the amount afterwards
// must not wake a switched-off shaper.
TEST_F(ShaperRun, FadeCompletesWhileTheAmountIsZero) {
  shaper.SetBypassed(true);
  RunBlock(std::vector<double>(250, 0.125));
  EXPECT_EQ(shaper.Mix(), 0.0);
  shaper.SetAmount(1.0);
  EXPECT_EQ(RunBlock(std::vector<double>(50, 0.125)), std::vector<double>(50, 0.125));
}

// The block path shapes frames side by side in SIMD lanes (each frame's amount, bump and gain
// worked out first while the amount moves, one shape for all once it has settled); it must give
// the bits of the frame loop written plainly with ShapeSample: every waveform, mode, polarity and
// inversion, with and without an envelope, through a fade out and in, for blocks longer and
// shorter than a piece and not whole vectors, with one buffer as both channels, in both widths.
TEST(DynShaper, BlockPathGivesThePlainCodesBits) {
  struct Setting {
    double waveform;
    double mode;
    double polarity;
    bool invert;
    bool envelope;
  };
  const Setting settings[] = {
      {0.0, 0.0, 0.0, false, false}, {0.5, 1.0, 0.0, false, false}, {1.0, 2.0 / 3.0, 0.5, true, false},
      {0.0, 1.0 / 3.0, 1.0, false, true}, {0.5, 1.0, 1.0, true, true}, {1.0, 1.0 / 3.0, 0.0, false, true},
      {0.0, 1.0, 0.5, true, false},
  };
  const int blockFrames[] = {301, 7, 256, 513, 1, 130};
  for (bool plainLanes : {false, true}) {
    const test_support::LaneSwitch laneSwitch(plainLanes);
    for (const Setting& setting : settings) {
      for (bool oneBuffer : {false, true}) {
        SCOPED_TRACE(testing::Message() << "waveform " << setting.waveform << " mode " << setting.mode
                                        << " polarity " << setting.polarity << (setting.invert ? " inverted" : "")
                                        << (setting.envelope ? " envelope" : "") << (oneBuffer ? " one buffer" : "")
                                        << (plainLanes ? ", two-double lanes" : ""));
        DynShaper shaper;
        shaper.SetWaveform(setting.waveform);
        shaper.SetMode(setting.mode);
        shaper.SetPolarity(setting.polarity);
        shaper.SetInvert(setting.invert ? 1.0 : 0.0);
        shaper.SetAmount(0.8);
        int position = 0;
        for (int block = 0; block < 36; ++block) {
          if (block == 20) shaper.SetBypassed(true);
          if (block == 21) shaper.SetBypassed(false);  // mid-fade: back in from 0.005
          const int n = blockFrames[block % 6];
          std::vector<double> left(n), right(n), env(n);
          for (int i = 0; i < n; ++i) {
            left[i] = 1.2 * std::sin(0.0031 * (i + position)) * std::cos(0.017 * (i + position));
            right[i] = i % 5 == 0 ? -0.0 : -0.9 * std::sin(0.011 * (i + position));
            env[i] = 0.5 + 0.5 * std::sin(0.002 * (i + position));
          }
          position += n;
          std::vector<double> expectL = left, expectR = right;
          double* expectRight = oneBuffer ? expectL.data() : expectR.data();
          const bool boost = shaper.ModeChoice() >= DynShaper::kBoostShaper;
          double smoothed = shaper.SmoothedAmount();
          double mix = shaper.Mix();
          for (int i = 0; i < n; ++i) {
            smoothed = DynShaper::kAmountSmoothA * smoothed + DynShaper::kAmountSmoothB * shaper.TargetAmount();
            const double unfaded = setting.envelope ? smoothed * env[i] : smoothed;
            const double gain = 1.0 + mix * (DynShaper::kBoostGain * unfaded - 1.0);
            double l = expectL[i];
            double r = expectRight[i];
            if (boost) {
              l = std::clamp(l * gain, -1.0, 1.0);
              r = std::clamp(r * gain, -1.0, 1.0);
            }
            expectL[i] = shaper.ShapeSample(l, unfaded * mix);
            expectRight[i] = shaper.ShapeSample(r, unfaded * mix);
            if (mix > 0.0 && mix < 1.0) mix = std::clamp(mix + shaper.MixStep(), 0.0, 1.0);
          }
          StereoBuffer io;  // a borrowed view of the vectors
          io.left = left.data();
          io.right = oneBuffer ? left.data() : right.data();
          io.size = io.capacity = n;
          shaper.Process(io, setting.envelope ? env.data() : nullptr, n);
          io.left = io.right = nullptr;
          for (int i = 0; i < n; ++i) {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(left[i]), std::bit_cast<std::uint64_t>(expectL[i]))
                << "block " << block << " frame " << i;
            if (!oneBuffer) {
              ASSERT_EQ(std::bit_cast<std::uint64_t>(right[i]), std::bit_cast<std::uint64_t>(expectR[i]))
                  << "block " << block << " frame " << i;
            }
          }
          ASSERT_EQ(shaper.SmoothedAmount(), smoothed);
          ASSERT_EQ(shaper.Mix(), mix);
        }
      }
    }
  }
}

TEST(DynShaper, RenderDisplayUsesTheTargetAndIgnoresBypassAndBoost) {
  DynShaper shaper;
  shaper.SetAmount(1.0);
  shaper.SetMode(2.0 / 3.0);
  shaper.SetBypassed(true);
  double curve[128], sine[120];
  shaper.RenderDisplay(curve, nullptr, sine);
  EXPECT_EQ(curve[0], -1.0);
  EXPECT_NEAR(curve[72], 0.902, 1e-12);  // input 2 (72/128 - 0.5) = 0.125
  EXPECT_EQ(curve[64], 0.0);
  EXPECT_EQ(sine[0], 0.0);
  EXPECT_NEAR(sine[30], 1.0, 1e-12);
  EXPECT_NEAR(sine[2], shaper.ShapeSample(std::sin(2 * std::numbers::pi * 2 / 120), 1.0), 1e-15);
  EXPECT_GT(sine[2], std::sin(2 * std::numbers::pi * 2 / 120));
}

}  // namespace

namespace {

// The stage's sample-rate reduction, bit crusher and shaper as plain per-channel code (drive 0,
// gate off), following the stage's own state.
struct PlainStage {
  std::uint32_t counter = 0;
  double heldL = 0.0, heldR = 0.0;
  double shaperState = 0.0;
  double shaperMix = 1.0;

  void Process(const DistortionStage& stage, double* left, double* right, int n) {
    const Quarnholt::Distortion& d = stage.DistortionUnit();
    const std::uint32_t hold = d.HoldPeriod();
    for (int i = 0; i < n; ++i, ++counter) {
      if (counter % hold != 0) {
        left[i] = heldL;
        right[i] = heldR;
      } else {
        heldL = left[i];
        heldR = right[i];
      }
    }
    const double steps = stage.Steps();
    for (int i = 0; i < n; ++i) {
      left[i] = std::trunc(steps * left[i]) / steps;
      right[i] = std::trunc(steps * right[i]) / steps;
    }
    const DynShaper& shaper = stage.Shaper();
    for (int i = 0; i < n; ++i) {
      shaperState = DynShaper::kAmountSmoothA * shaperState +
                    DynShaper::kAmountSmoothB * shaper.TargetAmount();
      const double amount = shaperState * shaperMix;
      const double gain = 1.0 + shaperMix * (DynShaper::kBoostGain * shaperState - 1.0);
      const double l = std::clamp(left[i] * gain, -1.0, 1.0);
      const double r = std::clamp(right[i] * gain, -1.0, 1.0);
      left[i] = shaper.ShapeSample(l, amount);
      right[i] = shaper.ShapeSample(r, amount);
    }
  }
};

}  // namespace

// The stage's block paths (hold phase stepped instead of divided, truncation in SSE2 lanes,
// a settled shaper amount held) must give the plain code's bits: small and huge step counts,
// signed zeros from small negative inputs, a silent channel, the amount moving and settled.
TEST_F(StageFixture, BlockPathsGiveThePlainCodesBits) {
  for (double quantization : {0.3, 0.97}) {
    for (double waveform : {0.0, 0.5, 1.0}) {
      DistortionStage s(&Bank());
      s.DistortionUnit().Init();
      s.SetSampleRate(44100.0);
      s.SetUnitOnOff(1.0);
      s.SetQuantization(quantization);
      s.DistortionUnit().SetSampleRateReduction(0.95);
      s.Shaper().SetWaveform(waveform);
      s.Shaper().SetMode(1.0);  // boost and saturate
      s.Shaper().SetAmount(0.4);
      PlainStage plain;
      constexpr int kFrames = 300;
      for (int block = 0; block < 30; ++block) {
        std::vector<double> left(kFrames), right(kFrames);
        for (int i = 0; i < kFrames; ++i) {
          left[i] = 1.1 * std::sin(0.023 * (i + block * kFrames));
          right[i] = block % 5 == 1 ? 0.0 : -1e-3 * std::cos(0.05 * i) + (i % 3 == 0 ? -0.0 : 0.2);
        }
        std::vector<double> expectL = left, expectR = right;
        plain.Process(s, expectL.data(), expectR.data(), kFrames);
        StereoBuffer io;  // a borrowed view of the vectors
        io.left = left.data();
        io.right = right.data();
        io.size = io.capacity = kFrames;
        s.Process(io, nullptr, nullptr, kFrames);
        io.left = io.right = nullptr;
        for (int i = 0; i < kFrames; ++i) {
          ASSERT_EQ(std::bit_cast<std::uint64_t>(left[i]), std::bit_cast<std::uint64_t>(expectL[i]))
              << "quantisation " << quantization << " block " << block << " frame " << i;
          ASSERT_EQ(std::bit_cast<std::uint64_t>(right[i]), std::bit_cast<std::uint64_t>(expectR[i]))
              << "quantisation " << quantization << " block " << block << " frame " << i;
        }
        ASSERT_EQ(s.Shaper().SmoothedAmount(), plain.shaperState);
      }
    }
  }
}
