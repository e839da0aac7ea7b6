#include "effects/Saturator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <vector>

#include "base/StereoBuffer.h"
#include "effects/DistortionDataProvider.h"
#include "tests/support/LaneSwitch.h"

namespace {

using Quarnholt::DistortionDataProvider;
using Quarnholt::Saturator;

const DistortionDataProvider& Bank() {
  static const DistortionDataProvider bank;
  return bank;
}

struct Block {
  StereoBuffer io;
  explicit Block(const std::vector<double>& left, const std::vector<double>& right) {
    io.Grow(static_cast<int>(left.size()));
    std::copy(left.begin(), left.end(), io.left);
    std::copy(right.begin(), right.end(), io.right);
  }
  Block(int n, double value) {
    io.Grow(n);
    std::fill(io.left, io.left + n, value);
    std::fill(io.right, io.right + n, value);
  }
};

// Runs long enough for both smoothers to reach their targets.
void Settle(Saturator& sat) {
  Block b(4000, 0.0);
  sat.Process(b.io, 4000);
}

const std::vector<double> kProbe = {-0.9, -0.4, -0.05, 0.0, 0.02, 0.15, 0.33, 0.7, 1.0};

TEST(Saturator, ZeroAmountLeavesTheSignalAndSmoothersAlone) {
  Saturator sat(Saturator::kOutputCurve);
  sat.LoadCurve(Bank());
  Block b(kProbe, kProbe);
  sat.Process(b.io, static_cast<int>(kProbe.size()));
  for (size_t i = 0; i < kProbe.size(); ++i) {
    ASSERT_EQ(b.io.left[i], kProbe[i]);
    ASSERT_EQ(b.io.right[i], kProbe[i]);
  }
  EXPECT_EQ(sat.SmoothedAmount(), 0.0);
  EXPECT_EQ(sat.SmoothedGain(), 0.0);
}

TEST(Saturator, LoadCurveTakesItsBankTableAndTheOutputSettings) {
  struct Case {
    std::uint32_t source;
    int entry;
  };
  for (const Case& c : {Case{Saturator::kOutputCurve, 79}, Case{Saturator::kInputCurve, 81}}) {
    SCOPED_TRACE(c.entry);
    Saturator sat(c.source);
    EXPECT_EQ(sat.AmountSmoothA(), 0.99);
    EXPECT_EQ(sat.GainSmoothB(), 0.01);
    sat.SetThreshold(0.1);
    sat.SetScale(9.0);
    sat.LoadCurve(Bank());
    const DistortionDataProvider::Entry* e = Bank().FindEntry(c.entry);
    ASSERT_NE(e, nullptr);
    for (int k = 0; k < e->count; ++k) ASSERT_EQ(sat.Curve().Points()[k], e->data[k]) << k;
    EXPECT_EQ(sat.Curve().InterpolationMode(), DistortionCurve::kInterpolateLinear);
    EXPECT_EQ(sat.Threshold(), 0.5);
    EXPECT_EQ(sat.Scale(), 2.0);
    EXPECT_EQ(sat.AmountSmoothA(), 0.9777);
    EXPECT_EQ(sat.AmountSmoothB(), 0.0223);
    EXPECT_EQ(sat.GainSmoothA(), 0.9777);
    EXPECT_EQ(sat.GainSmoothB(), 0.0223);
  }
}

// Settled, the output is (1 - c) x + c clamp(5 amount curve(x), -1, 1) with c = amount * scale
// below the threshold and 1 from it on. The output saturator keeps 0.5 / 2.0, the filter
// units' input drive uses 0.25 / 4.0.
TEST(Saturator, SettledCrossFadeFromDry) {
  struct Case {
    const char* name;
    std::uint32_t source;
    double threshold, scale, amount, wet;
    double tolerance;
  };
  const Case cases[] = {
      {"output 0.25: half wet", Saturator::kOutputCurve, 0.5, 2.0, 0.25, 0.5, 1e-9},
      {"output 0.1", Saturator::kOutputCurve, 0.5, 2.0, 0.1, 0.2, 1e-9},
      {"output 0.5: wet", Saturator::kOutputCurve, 0.5, 2.0, 0.5, 1.0, 1e-9},
      {"output 0.8: wet", Saturator::kOutputCurve, 0.5, 2.0, 0.8, 1.0, 0.0},
      {"drive 0.1: 40% wet", Saturator::kInputCurve, 0.25, 4.0, 0.1, 0.4, 1e-9},
      {"drive 0.25: wet", Saturator::kInputCurve, 0.25, 4.0, 0.25, 1.0, 1e-9},
      {"drive 0.6: wet", Saturator::kInputCurve, 0.25, 4.0, 0.6, 1.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Saturator sat(c.source);
    sat.LoadCurve(Bank());
    sat.SetThreshold(c.threshold);
    sat.SetScale(c.scale);
    sat.SetAmount(c.amount);
    Settle(sat);
    Block b(kProbe, kProbe);
    sat.Process(b.io, static_cast<int>(kProbe.size()));
    const DistortionCurve& curve = sat.Curve();
    for (size_t i = 0; i < kProbe.size(); ++i) {
      const double x = kProbe[i];
      const double wet = std::clamp(5.0 * c.amount * curve.Lookup(x, curve.Points()), -1.0, 1.0);
      const double expected = (1.0 - c.wet) * x + c.wet * wet;
      ASSERT_NEAR(b.io.left[i], expected, c.tolerance + 1e-12) << x;
      ASSERT_NEAR(b.io.right[i], expected, c.tolerance + 1e-12) << x;
    }
  }
}

TEST(Saturator, LinearCurveAtFullAmountClampsFiveTimesTheInput) {
  Saturator sat(Saturator::kOutputCurve);
  sat.LoadCurve(Bank());
  sat.Curve().ResetLinear();
  sat.SetAmount(1.0);
  Settle(sat);
  Block b(kProbe, kProbe);
  sat.Process(b.io, static_cast<int>(kProbe.size()));
  for (size_t i = 0; i < kProbe.size(); ++i)
    ASSERT_NEAR(b.io.left[i], std::clamp(5.0 * kProbe[i], -1.0, 1.0), 1e-9) << kProbe[i];
}

// The gain starts at 0 and climbs towards 5 only while the unit works.
TEST(Saturator, GainRisesFromZeroWhileProcessing) {
  Saturator sat(Saturator::kOutputCurve);
  sat.LoadCurve(Bank());
  sat.SetAmount(1.0);
  Block b(3, 0.5);
  sat.Process(b.io, 3);
  double g = 0.0;
  for (int i = 0; i < 3; ++i) g = 0.9777 * g + 0.0223 * 5.0;
  EXPECT_NEAR(sat.SmoothedGain(), g, 1e-15);
  Settle(sat);
  EXPECT_NEAR(sat.SmoothedGain(), 5.0, 1e-9);
}

// A block longer than the scratch pair is worked in pieces and comes out exactly as it would
// from a pair large enough for it.
TEST(Saturator, LongBlocksAreWorkedInPieces) {
  constexpr int n = 2 * Saturator::kInitialScratchFrames + 300;
  std::vector<double> left(n), right(n);
  for (int i = 0; i < n; ++i) {
    left[i] = 0.9 * std::sin(0.01 * i);
    right[i] = 0.6 * std::cos(0.013 * i);
  }
  Saturator small(Saturator::kOutputCurve), large(Saturator::kOutputCurve);
  for (Saturator* s : {&small, &large}) {
    s->LoadCurve(Bank());
    s->SetAmount(0.3);
  }
  ASSERT_TRUE(large.GrowScratch(n));
  ASSERT_EQ(small.Scratch().size, Saturator::kInitialScratchFrames);
  Block a(left, right), b(left, right);
  small.Process(a.io, n);
  large.Process(b.io, n);
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(a.io.left[i], b.io.left[i]) << i;
    ASSERT_EQ(a.io.right[i], b.io.right[i]) << i;
  }
  EXPECT_NE(a.io.left[n - 1], left[n - 1]);  // the last piece was processed too
}

TEST(Saturator, GrowScratchNeverShrinksAndClears) {
  Saturator sat(Saturator::kOutputCurve);
  EXPECT_EQ(sat.Scratch().size, 1024);
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(sat.Scratch().left[i], 0.0);
  sat.SetAmount(0.5);
  Block b(512, 0.7);
  sat.Process(b.io, 512);
  ASSERT_NE(sat.Scratch().left[0], 0.0);
  EXPECT_TRUE(sat.GrowScratch(256));
  EXPECT_EQ(sat.Scratch().size, 1024);
  EXPECT_EQ(sat.Scratch().left[0], 0.0);
  EXPECT_TRUE(sat.GrowScratch(2048));
  EXPECT_EQ(sat.Scratch().size, 2048);
  EXPECT_EQ(sat.Scratch().right[2047], 0.0);
}

}  // namespace

namespace {

// The saturator as plain per-channel code: the curve read sample by sample from a copy of the
// block, both smoothers stepped every frame.
struct PlainSaturator {
  double amountState = 0.0;
  double gainState = 0.0;

  void Process(const Saturator& sat, double* left, double* right, int n) {
    const DistortionCurve& curve = sat.Curve();
    std::vector<double> wetL(left, left + n), wetR(right, right + n);
    for (int i = 0; i < n; ++i) {
      wetL[i] = curve.Lookup(wetL[i], curve.Points());
      wetR[i] = curve.Lookup(wetR[i], curve.Points());
    }
    for (int i = 0; i < n; ++i) {
      amountState = sat.AmountSmoothA() * amountState + sat.AmountSmoothB() * sat.Amount();
      gainState = sat.GainSmoothA() * gainState + sat.GainSmoothB() * Saturator::kGainTarget;
      const double k = gainState * amountState;
      const double yL = std::clamp(k * wetL[i], -1.0, 1.0);
      const double yR = std::clamp(k * wetR[i], -1.0, 1.0);
      const double c = amountState < sat.Threshold() ? amountState * sat.Scale() : 1.0;
      left[i] = (1.0 - c) * left[i] + c * yL;
      right[i] = (1.0 - c) * right[i] + c * yR;
    }
  }
};

}  // namespace

// The block path reads both channels in two lanes (SSE2) or two frames of both in four (AVX2,
// an odd last frame alone) and holds settled smoothers as constants; both widths must give the
// plain code's bits while the amount moves, once it has settled (thousands of frames later), on
// a silent channel, in every interpolation, and with one buffer as both channels.
TEST(Saturator, BlockPathGivesThePlainCodesBits) {
  for (bool plainLanes : {true, false}) {
    const test_support::LaneSwitch laneSwitch(plainLanes);
    for (std::uint32_t mode : {1u, 4u, 0u, 3u, 2u}) {
      for (bool oneBuffer : {false, true}) {
        Saturator sat(Saturator::kInputCurve);
        sat.LoadCurve(Bank());
        sat.SetThreshold(0.25);
        sat.SetScale(4.0);
        sat.Curve().SetInterpolationMode(mode);
        PlainSaturator plain;
        constexpr int kFrames = 301;
        for (int block = 0; block < 40; ++block) {
          if (block == 0) sat.SetAmount(0.1);
          if (block == 3) sat.SetAmount(0.8);  // then held: the smoothers settle
          std::vector<double> left(kFrames), right(kFrames);
          for (int i = 0; i < kFrames; ++i) {
            left[i] = 1.3 * std::sin(0.031 * (i + block * kFrames));
            right[i] = block % 5 == 2 ? 0.0 : 0.7 * std::cos(0.017 * (i + block * kFrames));
          }
          std::vector<double> expectL = left, expectR = right;
          plain.Process(sat, expectL.data(), oneBuffer ? expectL.data() : expectR.data(), kFrames);
          // A borrowed view of the two vectors (or of the left one twice).
          StereoBuffer io;
          io.left = left.data();
          io.right = oneBuffer ? left.data() : right.data();
          io.size = io.capacity = kFrames;
          sat.Process(io, kFrames);
          io.left = io.right = nullptr;
          for (int i = 0; i < kFrames; ++i) {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(left[i]), std::bit_cast<std::uint64_t>(expectL[i]))
                << "mode " << mode << " block " << block << " frame " << i;
            if (!oneBuffer) {
              ASSERT_EQ(std::bit_cast<std::uint64_t>(right[i]), std::bit_cast<std::uint64_t>(expectR[i]))
                  << "mode " << mode << " block " << block << " frame " << i;
            }
          }
          ASSERT_EQ(sat.SmoothedAmount(), plain.amountState);
          ASSERT_EQ(sat.SmoothedGain(), plain.gainState);
        }
      }
    }
  }
}
