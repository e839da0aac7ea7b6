#include "voice/BiquadTweakedButterworthHP.h"
#include "voice/BiquadTweakedButterworthLP.h"
#include "voice/OscFilterUnit.h"
#include "voice/QhFilterPaulKellett.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using Quarnholt::BiquadTweakedButterworthHP;
using Quarnholt::BiquadTweakedButterworthLP;
using Quarnholt::IQhFilter;
using Quarnholt::OscFilterBank;
using Quarnholt::OscFilterUnit;
using Quarnholt::QhFilterPaulKellett;

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Steady-state gain of a unit sine of f cycles per sample: settles, then correlates the output
// with sine and cosine over a whole number of cycles.
double GainAt(IQhFilter& filter, double f, double cutoff, double resonance, int settle = 20000) {
  filter.Reset();
  const int cycles = std::max(20, static_cast<int>(std::ceil(20000.0 * f)));
  const int measured = static_cast<int>(std::lround(cycles / f));
  double s = 0.0;
  double c = 0.0;
  for (int i = 0; i < settle + measured; ++i) {
    const double phase = kTwoPi * f * i;
    const double y = filter.Process(std::sin(phase), cutoff, resonance);
    if (i >= settle) {
      s += y * std::sin(phase);
      c += y * std::cos(phase);
    }
  }
  return 2.0 * std::hypot(s, c) / measured;
}

// Cutoff value c puts the -3 dB point at c * 0.5 * 0.957 cycles per sample.
double CutoffCyclesPerSample(double c) { return c * 0.5 * 0.957; }

// Bilinear Butterworth magnitudes with the warped frequency ratio, and the peak at the cutoff
// with the resonance's remaining damping.
double WarpedRatio(double f, double fc) {
  return std::tan(std::numbers::pi * f) / std::tan(std::numbers::pi * fc);
}
double LowPassGain(double f, double fc) { return 1.0 / std::sqrt(1.0 + std::pow(WarpedRatio(f, fc), 4)); }
double HighPassGain(double f, double fc) {
  const double w4 = std::pow(WarpedRatio(f, fc), 4);
  return std::sqrt(w4 / (1.0 + w4));
}
double PeakAtCutoff(double r) { return 1.0 / (std::numbers::sqrt2 * (1.0 - 0.99 * r)); }

struct ResponseCase {
  double cutoff;
  double frequencyOverCutoff;
  double resonance;
};

TEST(ButterworthFilters, GainMatchesTheDesignAtSeveralFrequencies) {
  const ResponseCase cases[] = {
      {0.5, 0.25, 0.0}, {0.5, 0.5, 0.0}, {0.5, 1.0, 0.0}, {0.5, 2.0, 0.0}, {0.5, 3.0, 0.0},
      {0.1, 1.0, 0.0},  {0.9, 0.5, 0.0}, {0.5, 1.0, 0.5}, {0.5, 1.0, 1.0}, {0.2, 1.0, 0.8},
  };
  for (const ResponseCase& c : cases) {
    const double fc = CutoffCyclesPerSample(c.cutoff);
    const double f = fc * c.frequencyOverCutoff;
    SCOPED_TRACE(::testing::Message() << "cutoff " << c.cutoff << " f/fc " << c.frequencyOverCutoff
                                      << " resonance " << c.resonance);
    BiquadTweakedButterworthLP<double> lp;
    BiquadTweakedButterworthHP<double> hp;
    const double lpGain = GainAt(lp, f, c.cutoff, c.resonance);
    const double hpGain = GainAt(hp, f, c.cutoff, c.resonance);
    if (c.resonance == 0.0) {
      EXPECT_NEAR(lpGain, LowPassGain(f, fc), 1e-3);
      EXPECT_NEAR(hpGain, HighPassGain(f, fc), 1e-3);
    } else {
      EXPECT_NEAR(lpGain, PeakAtCutoff(c.resonance), 2e-3 * PeakAtCutoff(c.resonance));
      EXPECT_NEAR(hpGain, PeakAtCutoff(c.resonance), 2e-3 * PeakAtCutoff(c.resonance));
    }
  }
}

// Full resonance leaves the high-pass 1 % damping as it does the low-pass: a sine at the cutoff
// settles at a gain of about 70.7 instead of growing for ever.
TEST(ButterworthFilters, FullResonanceRingsButStaysBounded) {
  const double cutoff = 0.3;
  const double f = CutoffCyclesPerSample(cutoff);
  BiquadTweakedButterworthHP<double> hp;
  BiquadTweakedButterworthLP<double> lp;
  for (IQhFilter* filter : {static_cast<IQhFilter*>(&hp), static_cast<IQhFilter*>(&lp)}) {
    double peakMiddle = 0.0;
    double peakLate = 0.0;
    for (int i = 0; i < 200000; ++i) {
      const double y = std::fabs(filter->Process(std::sin(kTwoPi * f * i), cutoff, 1.0));
      if (i >= 90000 && i < 100000) peakMiddle = std::max(peakMiddle, y);
      if (i >= 190000) peakLate = std::max(peakLate, y);
    }
    EXPECT_NEAR(peakLate, PeakAtCutoff(1.0), 0.5);
    EXPECT_NEAR(peakLate, peakMiddle, 1e-3 * peakMiddle);
  }
}

TEST(ButterworthFilters, CutoffFloorCurveAndReset) {
  // Cutoff 0 still filters at 0.0001 of the sample rate.
  BiquadTweakedButterworthLP<double> lp;
  EXPECT_NEAR(GainAt(lp, 0.0001, 0.0, 0.0, 40000), 1.0 / std::numbers::sqrt2, 2e-3);

  // The square curve makes cutoff 0.5 act as 0.25.
  BiquadTweakedButterworthLP<double> squared;
  BiquadTweakedButterworthLP<double> linear;
  squared.SetCutoffCurve(BiquadTweakedButterworthLP<double>::kCurveSquare);
  for (int i = 0; i < 500; ++i) {
    const double x = std::sin(0.37 * i);
    ASSERT_EQ(squared.Process(x, 0.5, 0.3), linear.Process(x, 0.25, 0.3));
  }

  // After a reset the same cutoff and resonance must still find their coefficients again.
  BiquadTweakedButterworthHP<double> used;
  BiquadTweakedButterworthHP<double> fresh;
  for (int i = 0; i < 100; ++i) used.Process(std::sin(0.2 * i), 0.4, 0.2);
  used.Reset();
  for (int i = 0; i < 100; ++i) {
    const double x = std::sin(0.3 * i);
    ASSERT_EQ(used.Process(x, 0.4, 0.2), fresh.Process(x, 0.4, 0.2));
  }

  // A cutoff moving every sample is followed, not held at its first value.
  BiquadTweakedButterworthLP<double> moving;
  BiquadTweakedButterworthLP<double> reference;
  for (int i = 0; i < 3000; ++i) moving.Process(std::sin(0.05 * i), 0.05 + i * 1e-4, 0.0);
  for (int i = 0; i < 3000; ++i) reference.Process(std::sin(0.05 * i), 0.3499, 0.0);
  double diff = 0.0;
  for (int i = 3000; i < 3100; ++i) {
    const double x = std::sin(0.05 * i);
    diff = std::max(diff, std::fabs(moving.Process(x, 0.3499, 0.0) - reference.Process(x, 0.3499, 0.0)));
  }
  EXPECT_LT(diff, 1e-3);
}

// From rest, a step of 1 reaches the low-pass output through four one-pole stages: f^4, with the
// curved cutoff limited to [0.01, 0.99].
TEST(PaulKellettFilter, FirstStepShowsTheLimitedCutoff) {
  const struct {
    double cutoff;
    int curve;
    double f;
  } cases[] = {{0.0, QhFilterPaulKellett::kCurveLinear, 0.01},
               {0.5, QhFilterPaulKellett::kCurveLinear, 0.5},
               {1.0, QhFilterPaulKellett::kCurveLinear, 0.99},
               {0.5, QhFilterPaulKellett::kCurveSquare, 0.25},
               {0.5, QhFilterPaulKellett::kCurveCube, 0.125}};
  for (const auto& c : cases) {
    QhFilterPaulKellett lp;
    lp.SetCutoffCurve(c.curve);
    EXPECT_NEAR(lp.Process(1.0, c.cutoff, 0.0), std::pow(c.f, 4), 1e-15) << c.cutoff;
  }
  QhFilterPaulKellett resonant;
  resonant.Process(0.5, 1.0, 1.0);
  EXPECT_NEAR(resonant.Feedback(), 1.0 / 0.01 + 1.0, 1e-9);
}

TEST(PaulKellettFilter, ModesPassAndBlockTheRightBands) {
  QhFilterPaulKellett lp;
  QhFilterPaulKellett hp;
  QhFilterPaulKellett bp;
  hp.SetMode(QhFilterPaulKellett::kHighPass);
  bp.SetMode(QhFilterPaulKellett::kBandPass);
  const double cutoff = 0.2;
  EXPECT_NEAR(GainAt(lp, 0.001, cutoff, 0.0), 1.0, 0.01);
  EXPECT_LT(GainAt(lp, 0.3, cutoff, 0.0), 0.05);
  EXPECT_LT(GainAt(hp, 0.0005, cutoff, 0.0), 0.06);
  EXPECT_NEAR(GainAt(hp, 0.3, cutoff, 0.0), 1.0, 0.01);
  EXPECT_LT(GainAt(bp, 0.0005, cutoff, 0.0), 0.05);
  EXPECT_LT(GainAt(bp, 0.45, cutoff, 0.0), 0.15);
  EXPECT_GT(GainAt(bp, 0.02, cutoff, 0.0), 0.8);
  // The high-pass is the input less the low-pass, so a constant input dies away completely.
  hp.Reset();
  double y = 1.0;
  for (int i = 0; i < 5000; ++i) y = hp.Process(1.0, cutoff, 0.0);
  EXPECT_LT(std::fabs(y), 1e-9);
  // Strong resonance lifts the low-pass near its corner well above its pass-band gain.
  double best = 0.0;
  for (double f = 0.02; f < 0.04; f += 0.0025) best = std::max(best, GainAt(lp, f, cutoff, 0.9));
  EXPECT_GT(best, 2.0);
}

// Exact zeros pass as zeros and freeze the state: after a silent gap the filter carries on as if
// the gap had not been there, and the high-pass gives 0 during it, not the held low-pass value.
TEST(PaulKellettFilter, ExactZerosFreezeTheState) {
  for (int mode : {QhFilterPaulKellett::kLowPass, QhFilterPaulKellett::kHighPass,
                   QhFilterPaulKellett::kBandPass}) {
    SCOPED_TRACE(mode);
    QhFilterPaulKellett gapped;
    QhFilterPaulKellett straight;
    gapped.SetMode(mode);
    straight.SetMode(mode);
    for (int i = 0; i < 50; ++i) {
      const double x = 0.5 + 0.3 * std::sin(0.1 * i);
      gapped.Process(x, 0.3, 0.4);
      straight.Process(x, 0.3, 0.4);
    }
    for (int i = 0; i < 40; ++i) ASSERT_EQ(gapped.Process(0.0, 0.3, 0.4), 0.0);
    for (int i = 50; i < 100; ++i) {
      const double x = 0.5 + 0.3 * std::sin(0.1 * i);
      ASSERT_EQ(gapped.Process(x, 0.3, 0.4), straight.Process(x, 0.3, 0.4));
    }
  }
}

TEST(OscFilterUnit, TypeValuesSelectBankMembers) {
  const struct {
    double v;
    OscFilterBank::Member member;
  } cases[] = {{0.0, OscFilterBank::kPaulKellettLowPass},
               {0.12, OscFilterBank::kPaulKellettLowPass},
               {0.13, OscFilterBank::kPaulKellettHighPass},
               {0.25, OscFilterBank::kPaulKellettHighPass},
               {0.5, OscFilterBank::kPaulKellettHighPass},
               {0.75, OscFilterBank::kButterworthHighPass},
               {1.0, OscFilterBank::kButterworthLowPass},
               {1.2, OscFilterBank::kPaulKellettLowPass},
               {-0.3, OscFilterBank::kPaulKellettLowPass}};
  OscFilterUnit unit;
  EXPECT_EQ(unit.LeftMember(), OscFilterBank::kPaulKellettLowPass);
  EXPECT_EQ(unit.RightMember(), OscFilterBank::kButterworthHighPass);
  EXPECT_EQ(unit.RightTypeValue(), 0.75);
  for (const auto& c : cases) {
    unit.SetTypeLeft(c.v);
    unit.SetTypeRight(c.v);
    EXPECT_EQ(unit.LeftMember(), c.member) << c.v;
    EXPECT_EQ(unit.RightMember(), c.member) << c.v;
    EXPECT_EQ(unit.LeftTypeValue(), c.v);
  }
  unit.Init();
  EXPECT_EQ(unit.LeftMember(), OscFilterBank::kPaulKellettLowPass);
  EXPECT_EQ(unit.RightMember(), OscFilterBank::kButterworthHighPass);
  EXPECT_EQ(unit.LeftTypeValue(), 0.0);
}

// A new unit plays the Paul-Kellett low-pass left and the Butterworth high-pass right, both on
// every sample, with the balance gliding from 0 toward its target of 1.
TEST(OscFilterUnit, CrossFadesBothFiltersWithTheSmoothedBalance) {
  OscFilterUnit unit;
  QhFilterPaulKellett left;
  BiquadTweakedButterworthHP<double> right;
  double balance = 0.0;
  for (int i = 0; i < 600; ++i) {
    if (i == 300) unit.SetBalanceTarget(0.25);
    const double target = i < 300 ? 1.0 : 0.25;
    const double x = std::sin(0.21 * i) + 0.4 * std::sin(1.7 * i);
    const double cutoff = 0.3 + 0.2 * std::sin(0.01 * i);
    const double l = left.Process(x, cutoff, 0.3);
    const double r = right.Process(x, cutoff, 0.3);
    balance = 0.99 * balance + (1.0 - 0.99) * target;
    ASSERT_NEAR(unit.Process(x, cutoff, 0.3), (1.0 - balance) * l + balance * r, 1e-12) << i;
  }
  EXPECT_NEAR(unit.BalanceState(), 0.25, 0.05);
}

// A type change switches at once and keeps each filter's state; a sample-rate change clears all.
TEST(OscFilterUnit, TypeChangeKeepsStateAndSampleRateClearsIt) {
  OscFilterUnit unit;
  unit.SetBalanceTarget(0.0);  // left only; the balance state stays 0
  QhFilterPaulKellett lowPass;
  QhFilterPaulKellett highPass;
  highPass.SetMode(QhFilterPaulKellett::kHighPass);
  for (int i = 0; i < 100; ++i) {
    const double x = std::sin(0.3 * i);
    unit.Process(x, 0.4, 0.2);
    lowPass.Process(x, 0.4, 0.2);
  }
  unit.SetTypeLeft(0.25);
  for (int i = 100; i < 150; ++i) {
    const double x = std::sin(0.3 * i);
    ASSERT_EQ(unit.Process(x, 0.4, 0.2), highPass.Process(x, 0.4, 0.2));
  }
  unit.SetTypeLeft(0.0);
  const double x = std::sin(0.3 * 150);
  ASSERT_EQ(unit.Process(x, 0.4, 0.2), lowPass.Process(x, 0.4, 0.2));

  unit.SetSampleRate(48000.0);
  EXPECT_EQ(unit.SampleRate(), 48000.0);
  EXPECT_EQ(static_cast<QhFilterPaulKellett&>(unit.LeftFilter()).SampleRate(), 48000.0);
  QhFilterPaulKellett fresh;
  for (int i = 0; i < 50; ++i) {
    const double y = std::sin(0.3 * i);
    ASSERT_EQ(unit.Process(y, 0.4, 0.2), fresh.Process(y, 0.4, 0.2));
  }
}

}  // namespace
