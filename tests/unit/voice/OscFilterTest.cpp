#include "voice/BiquadTweakedButterworth.h"
#include "voice/OscFilterLanes.h"
#include "voice/OscFilterUnit.h"
#include "voice/QhFilterPaulKellett.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "tests/support/LaneSwitch.h"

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



// ---- Filters side by side in lanes, against each filter sample by sample.

// A signal with the stretches a layer can have: sound, exact zeros of both signs, and a jump.
double LaneInput(int unit, int i, bool withZeros = true) {
  if (withZeros && i % 97 >= 80) return (i % 2) ? 0.0 : -0.0;
  return std::sin(0.031 * (unit + 1) * i) * 0.8 + ((i * 7919 + unit * 104729) % 1000) * 1e-4 - 0.05;
}

enum class CutoffPath { kSteady, kRamp, kWobble, kOutOfRange };

double LaneCutoff(CutoffPath path, int unit, int i) {
  switch (path) {
    case CutoffPath::kSteady:
      return 0.3 + 0.1 * unit;
    case CutoffPath::kRamp:
      return std::min(1.0, 0.05 + i * 0.004);
    case CutoffPath::kWobble:
      return 0.5 + 0.45 * std::sin(0.02 * i + unit);
    default:
      return i % 50 < 25 ? 1.3 : 0.6;  // a curve or a caller outside 0..1
  }
}

struct LaneUnitSetup {
  double leftType;
  double rightType;
  int paulKellettMode;  // for both Paul-Kellett members
  int curve;            // for every member
  double resonance;
  double balance;
  CutoffPath path;
};

void Configure(OscFilterUnit& unit, const LaneUnitSetup& s) {
  unit.SetSampleRate(44100.0);
  unit.SetTypeLeft(s.leftType);
  unit.SetTypeRight(s.rightType);
  unit.SetBalanceTarget(s.balance);
  for (IQhFilter* f : {&unit.LeftFilter(), &unit.RightFilter()}) {
    if (auto* p = dynamic_cast<QhFilterPaulKellett*>(f)) {
      p->SetMode(s.paulKellettMode);
      p->SetCutoffCurve(s.curve);
    } else if (auto* h = dynamic_cast<BiquadTweakedButterworthHP<double>*>(f)) {
      h->SetCutoffCurve(s.curve);
    } else if (auto* l = dynamic_cast<BiquadTweakedButterworthLP<double>*>(f)) {
      l->SetCutoffCurve(s.curve);
    }
  }
}

// Runs the units' filters in lanes, piece by piece, and each unit's twin through Process.
void ExpectLanesMatchProcess(const std::vector<LaneUnitSetup>& setups, bool withZeros) {
  using Quarnholt::OscFilterLanes;
  const int units = static_cast<int>(setups.size());
  std::vector<OscFilterUnit> fast(units), plain(units);
  for (int u = 0; u < units; ++u) {
    Configure(fast[u], setups[u]);
    Configure(plain[u], setups[u]);
  }
  OscFilterLanes lanes;
  constexpr int kPiece = OscFilterLanes::kMaxFrames;
  std::vector<std::vector<double>> in(units, std::vector<double>(kPiece));
  std::vector<std::vector<double>> cutoff(units, std::vector<double>(kPiece));
  std::vector<std::vector<double>> left(units, std::vector<double>(kPiece));
  std::vector<std::vector<double>> right(units, std::vector<double>(kPiece));
  std::vector<double> mixed(kPiece);
  int frame = 0;
  int mismatches = 0;
  // Pieces of uneven lengths, as a block's last piece has.
  for (const int frames : {kPiece, 17, kPiece, 1, kPiece, kPiece, 40, kPiece}) {
    lanes.Clear();
    for (int u = 0; u < units; ++u) {
      for (int i = 0; i < frames; ++i) {
        in[u][i] = LaneInput(u, frame + i, withZeros);
        cutoff[u][i] = LaneCutoff(setups[u].path, u, frame + i);
      }
      ASSERT_TRUE(lanes.Add(fast[u], in[u].data(), cutoff[u].data(),
                            setups[u].path == CutoffPath::kSteady, setups[u].resonance,
                            left[u].data(), right[u].data()));
    }
    lanes.Run(frames);
    for (int u = 0; u < units; ++u) {
      fast[u].Blend(left[u].data(), right[u].data(), mixed.data(), frames);
      for (int i = 0; i < frames; ++i) {
        const double expected = plain[u].Process(in[u][i], cutoff[u][i], setups[u].resonance);
        if (std::memcmp(&expected, &mixed[i], sizeof expected) != 0 && mismatches++ < 5)
          ADD_FAILURE() << "unit " << u << " frame " << frame + i << ": " << mixed[i] << " vs "
                        << expected;
      }
    }
    frame += frames;
  }
  EXPECT_EQ(mismatches, 0);
  // The states were stored back: both go on alike, one sample at a time.
  for (int u = 0; u < units; ++u) {
    for (int i = 0; i < 8; ++i) {
      const double x = LaneInput(u, frame + i, withZeros);
      const double c = LaneCutoff(setups[u].path, u, frame + i);
      EXPECT_EQ(fast[u].Process(x, c, setups[u].resonance), plain[u].Process(x, c, setups[u].resonance))
          << "unit " << u;
    }
  }
}

TEST(OscFilterLanes, GiveBitwiseTheNumbersOfEachFilterSampleBySample) {
  // Every member on both sides, the three Paul-Kellett modes, curves, resonance, a balance that
  // glides and one that has settled, cutoffs steady, moving and outside 0..1. Eleven units: the
  // lanes take at most twelve, so an odd count of each kind runs beside a spare filter.
  const std::vector<LaneUnitSetup> setups = {
      {0.0, 0.75, QhFilterPaulKellett::kLowPass, 0, 0.0, 0.0, CutoffPath::kSteady},
      {0.0, 1.0, QhFilterPaulKellett::kLowPass, 0, 0.6, 0.3, CutoffPath::kRamp},
      {0.25, 0.0, QhFilterPaulKellett::kHighPass, 0, 0.3, 1.0, CutoffPath::kWobble},
      {0.75, 1.0, QhFilterPaulKellett::kLowPass, 0, 0.9, 0.5, CutoffPath::kSteady},
      {1.0, 0.75, QhFilterPaulKellett::kLowPass, 1, 0.2, 0.7, CutoffPath::kWobble},
      {0.0, 0.0, QhFilterPaulKellett::kBandPass, 2, 0.5, 0.4, CutoffPath::kRamp},
      {0.5, 0.25, QhFilterPaulKellett::kHighPass, 1, 0.97, 0.0, CutoffPath::kSteady},
      {1.0, 1.0, QhFilterPaulKellett::kLowPass, 2, 0.0, 0.2, CutoffPath::kOutOfRange},
      {0.75, 0.75, QhFilterPaulKellett::kLowPass, 0, 0.4, 0.9, CutoffPath::kRamp},
      {0.0, 0.75, QhFilterPaulKellett::kLowPass, 0, 0.1, 0.6, CutoffPath::kOutOfRange},
      {0.0, 0.0, QhFilterPaulKellett::kLowPass, 0, 0.8, 0.1, CutoffPath::kSteady},
  };
  // Both lane widths (where the processor has AVX2; elsewhere both runs take the two-double lanes).
  for (bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "two-double lanes" : "widest lanes");
    const test_support::LaneSwitch laneSwitch(plain);
    ExpectLanesMatchProcess(setups, true);
    // Low-passes only, fed no exact zero: the lanes' plain form, steady and moving.
    ExpectLanesMatchProcess({{0.0, 0.0, QhFilterPaulKellett::kLowPass, 0, 0.3, 0.2, CutoffPath::kSteady},
                             {0.0, 0.0, QhFilterPaulKellett::kLowPass, 0, 0.0, 0.0, CutoffPath::kSteady},
                             {0.0, 0.0, QhFilterPaulKellett::kLowPass, 0, 0.9, 0.6, CutoffPath::kWobble},
                             {0.0, 0.0, QhFilterPaulKellett::kLowPass, 1, 0.5, 0.5, CutoffPath::kRamp},
                             {0.0, 0.0, QhFilterPaulKellett::kLowPass, 0, 0.7, 1.0, CutoffPath::kSteady}},
                            false);
  }
}

TEST(OscFilterLanes, MoreUnitsThanTheLanesHoldAreRefused) {
  using Quarnholt::OscFilterLanes;
  OscFilterLanes lanes;
  std::vector<OscFilterUnit> units(OscFilterLanes::kMaxUnits + 1);
  double in[4] = {}, cutoff[4] = {}, left[4], right[4];
  for (int u = 0; u < OscFilterLanes::kMaxUnits; ++u) {
    units[u].SetTypeLeft(u % 2 ? 1.0 : 0.0);
    EXPECT_TRUE(lanes.Add(units[u], in, cutoff, false, 0.0, left, right));
  }
  EXPECT_FALSE(lanes.Add(units.back(), in, cutoff, false, 0.0, left, right));
  lanes.Clear();
  EXPECT_TRUE(lanes.Add(units.back(), in, cutoff, false, 0.0, left, right));
}

}  // namespace
