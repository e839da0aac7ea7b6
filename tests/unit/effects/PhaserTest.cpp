#include "effects/Phaser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/StereoBuffer.h"

namespace {

using Quarnholt::Phaser;

constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct Block {
  StereoBuffer io;
  Block(int n, double left, double right) {
    io.Grow(n);
    std::fill(io.left, io.left + n, left);
    std::fill(io.right, io.right + n, right);
  }
};

// The coefficient of a first-order all-pass with its corner at d times the Nyquist frequency.
double CoefficientAt(double d) { return (1.0 - d) / (1.0 + d); }

TEST(Phaser, ParametersAtConstruction) {
  Phaser p;
  EXPECT_EQ(p.LowerLimit(), 440.0 / 22050.0);
  EXPECT_EQ(p.UpperLimit(), 1600.0 / 22050.0);
  EXPECT_DOUBLE_EQ(p.LfoIncrement(), kTwoPi * 2.0 / 44100.0);
  EXPECT_EQ(p.Feedback(), 0.5);
  EXPECT_EQ(p.Depth(), 0.0);
  p.SetFeedback(0.5);
  EXPECT_EQ(p.Feedback(), 0.999 * 0.5);
}

// The sweep limits and the LFO increment follow the sample rate, whichever is set first.
TEST(Phaser, SweepAndRateFollowTheSampleRate) {
  struct Case {
    double rate;
    double v;
    bool rateFirst;
  };
  const Case cases[] = {{48000.0, 1.0, true}, {48000.0, 0.5, false}, {96000.0, 0.25, false},
                        {44100.0, 1.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    Phaser p;
    if (c.rateFirst) p.SetSampleRate(c.rate);
    p.SetRate(c.v);
    if (!c.rateFirst) p.SetSampleRate(c.rate);
    EXPECT_DOUBLE_EQ(p.LowerLimit(), 440.0 / (c.rate / 2.0));
    EXPECT_DOUBLE_EQ(p.UpperLimit(), 1600.0 / (c.rate / 2.0));
    EXPECT_DOUBLE_EQ(p.LfoIncrement(), c.v * 10.0 / c.rate * kTwoPi);
  }
  Phaser p;
  p.SetSampleRate(0.0);
  EXPECT_EQ(p.SampleRate(), 44100.0);
  EXPECT_EQ(p.LowerLimit(), 440.0 / 22050.0);
}

// Over one LFO cycle the shared coefficient sweeps exactly between the two corner frequencies.
TEST(Phaser, LfoSweepsTheCoefficientBetweenTheLimits) {
  Phaser p;
  p.SetRate(1.0);  // 10 Hz: one cycle in 4410 frames
  p.SetDepth(1.0);
  double lo = 1.0, hi = -1.0;
  for (int i = 0; i < 4410; ++i) {
    const double in[2] = {0.1, 0.1};
    p.ProcessFrame(in);
    lo = std::min(lo, p.Coefficient());
    hi = std::max(hi, p.Coefficient());
  }
  // The frames sample the sine near, not at, its peaks.
  EXPECT_NEAR(lo, CoefficientAt(1600.0 / 22050.0), 1e-7);
  EXPECT_NEAR(hi, CoefficientAt(440.0 / 22050.0), 1e-7);
  EXPECT_NEAR(p.LfoPhase(), 0.0, 1e-9);  // back at the start after a full cycle
}

// With the LFO still (rate 0, phase 0 -> the middle of the sweep) and no feedback, the added
// signal is the impulse response of six equal all-passes scaled by the smoothed depth: it
// starts at a^6 and carries the impulse's whole energy.
TEST(Phaser, AddedSignalIsSixAllPassStages) {
  Phaser p;
  p.SetRate(0.0);
  p.SetFeedback(0.0);
  p.SetDepth(1.0);
  const double a = CoefficientAt((440.0 + 1600.0) / 2.0 / 22050.0);
  double g = 0.0;
  double energy = 0.0;
  for (int i = 0; i < 40000; ++i) {
    const double x = i == 0 ? 1.0 : 0.0;
    const double in[2] = {x, -x};
    const std::array<double, 2> out = p.ProcessFrame(in);
    g = 0.9777 * g + 0.0223;
    const double y = (out[0] - x) / g;
    ASSERT_NEAR(out[1] + x, -g * y, 1e-12);  // the right channel mirrors the left
    if (i == 0) {
      EXPECT_NEAR(p.Coefficient(), a, 1e-15);
      EXPECT_NEAR(y, std::pow(a, 6), 1e-13);
    }
    energy += y * y;
  }
  EXPECT_NEAR(energy, 1.0, 1e-9);
}

// An all-pass passes DC at gain 1, so with feedback f a steady input of 1 settles the added
// signal at depth / (1 - f).
TEST(Phaser, FeedbackRaisesTheSteadyStateGain) {
  struct Case {
    double feedback;
    double depth;
  };
  for (const Case& c : {Case{0.0, 1.0}, Case{0.5, 1.0}, Case{0.9, 0.5}}) {
    SCOPED_TRACE(c.feedback);
    Phaser p;
    p.SetRate(0.0);
    p.SetFeedback(c.feedback);
    p.SetDepth(c.depth);
    Block b(40000, 1.0, 1.0);
    p.Process(b.io, 40000);
    EXPECT_NEAR(b.io.left[39999], 1.0 + c.depth / (1.0 - 0.999 * c.feedback), 1e-6);
  }
}

TEST(Phaser, SilenceStaysSilentAtFullDepth) {
  Phaser p;
  p.SetDepth(1.0);
  p.SetFeedback(1.0);
  Block b(1000, 0.0, 0.0);
  p.Process(b.io, 1000);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(b.io.left[i], 0.0);
}

// Depth 0 or fully off: nothing runs and the signal is untouched; with depth 0 a fade begun
// meanwhile still completes, so the unit is off on time.
TEST(Phaser, SkipsTheBlockAtDepthZeroOrWhenOff) {
  Phaser p;
  p.SetDepth(1.0);
  Block warm(100, 0.5, 0.5);
  p.Process(warm.io, 100);
  const double phase = p.LfoPhase();
  const double gain = p.SmoothedGain();

  p.SetDepth(0.0);
  p.SetBypassed(true);
  EXPECT_FALSE(p.IsActive());
  Block b(300, 0.25, -0.5);
  p.Process(b.io, 300);
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(b.io.left[i], 0.25);
    ASSERT_EQ(b.io.right[i], -0.5);
  }
  EXPECT_EQ(p.LfoPhase(), phase);
  EXPECT_EQ(p.SmoothedGain(), gain);
  EXPECT_TRUE(p.IsSkipped());

  p.SetDepth(1.0);  // off: depth alone does not bring it back
  EXPECT_FALSE(p.IsActive());
  Block off(64, 0.25, 0.25);
  p.Process(off.io, 64);
  EXPECT_EQ(off.io.left[63], 0.25);
  EXPECT_EQ(p.LfoPhase(), phase);
}

// The fade scales only the added signal: after 199 weighted samples the output is the dry input.
TEST(Phaser, SwitchingOffFadesTheAddedSignalOut) {
  Phaser p;
  p.SetDepth(1.0);
  Block warm(4000, 1.0, 1.0);
  p.Process(warm.io, 4000);
  ASSERT_GT(warm.io.left[3999], 1.5);

  p.SetBypassed(true);
  Block b(256, 1.0, 1.0);
  p.Process(b.io, 256);
  EXPECT_GT(b.io.left[0], 1.5);
  EXPECT_NEAR(b.io.left[100] - 1.0, (warm.io.left[3999] - 1.0) * 0.495, 0.05);
  for (int i = 199; i < 256; ++i) ASSERT_EQ(b.io.left[i], 1.0) << i;
  EXPECT_TRUE(p.IsSkipped());
}

// The block path gives ProcessFrame's bits frame by frame: a gain still gliding and settled (the
// steady path, before and after a fade), a fade out and back in, a silent channel, lengths across
// and off the piece size, one buffer as both channels.
TEST(Phaser, BlockPathGivesTheFramePathsBits) {
  struct Step {
    int frames;
    bool bypass;
    bool silentRight;
    bool oneBuffer;
  };
  const Step steps[] = {{300, false, false, false}, {1, false, false, false},  {65, false, true, false},
                        {128, true, false, false},  {77, false, false, false}, {200, false, false, true},
                        {513, false, false, false}, {4000, false, false, false}, {300, false, false, false},
                        {128, true, false, false},  {100, false, false, false}};
  Phaser block;
  Phaser frame;
  for (Phaser* p : {&block, &frame}) {
    p->SetRate(0.7);
    p->SetFeedback(0.9);
    p->SetDepth(0.8);
  }
  double t = 0.0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.frames);
    block.SetBypassed(step.bypass);
    frame.SetBypassed(step.bypass);
    Block b(step.frames, 0.0, 0.0);
    for (int i = 0; i < step.frames; ++i, t += 1.0) {
      b.io.left[i] = std::sin(0.05 * t) + 0.3 * std::sin(0.31 * t);
      b.io.right[i] = step.silentRight ? 0.0 : std::cos(0.07 * t);
    }
    std::vector<double> left(b.io.left, b.io.left + step.frames);
    std::vector<double> right(b.io.right, b.io.right + step.frames);
    if (step.oneBuffer) {
      StereoBuffer view;
      view.left = view.right = b.io.left;
      block.Process(view, step.frames);
      view.left = view.right = nullptr;  // borrowed
    } else {
      block.Process(b.io, step.frames);
    }
    for (int i = 0; i < step.frames; ++i) {
      const double in[2] = {left[i], step.oneBuffer ? left[i] : right[i]};
      const std::array<double, 2> out = frame.ProcessFrame(in);
      if (step.oneBuffer) {
        ASSERT_EQ(b.io.left[i], out[1]) << i;
      } else {
        ASSERT_EQ(b.io.left[i], out[0]) << i;
        ASSERT_EQ(b.io.right[i], out[1]) << i;
      }
    }
    EXPECT_EQ(block.Coefficient(), frame.Coefficient());
    EXPECT_EQ(block.LfoPhase(), frame.LfoPhase());
    EXPECT_EQ(block.SmoothedGain(), frame.SmoothedGain());
    EXPECT_EQ(block.Mix(), frame.Mix());
  }
}

// The sweep's sine is a series, within 1e-13 of the library's over the LFO's whole cycle.
TEST(Phaser, SweepSineStaysWithinTheLibrarysSine) {
  Phaser p;
  p.SetRate(1.0);  // 10 Hz: 4410 phases per cycle
  const double lower = p.LowerLimit();
  const double upper = p.UpperLimit();
  const double in[2] = {0.0, 0.0};
  for (int i = 0; i < 4410; ++i) {
    const double phase = p.LfoPhase();
    p.ProcessFrame(in);
    const double d = lower + (std::sin(phase) + 1.0) * 0.5 * (upper - lower);
    ASSERT_NEAR(p.Coefficient(), CoefficientAt(d), 1e-13) << phase;
  }
}

}  // namespace
