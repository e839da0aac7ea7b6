#include "voice/PolyBLEP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

double Frac(double x) { return x - std::floor(x); }

// The shapes without band limiting, and where they jump or bend.
struct ShapeCase {
  const char* name;
  int shape;
  double pulseWidth;
  double (*naive)(double t, double w);
  std::vector<double> edges;  // phases of the jumps or corners
};

double NaiveSaw(double t, double) { return 2.0 * Frac(t + 0.5) - 1.0; }
double NaiveSquare(double t, double) { return t < 0.5 ? 1.0 : -1.0; }
double NaiveRect(double t, double w) { return t < w ? 2.0 - 2.0 * w : -2.0 * w; }
double NaiveTriangle(double t, double) {
  if (t < 0.25) return 4.0 * t;
  if (t < 0.75) return 2.0 - 4.0 * t;
  return 4.0 * t - 4.0;
}
double NaiveSine(double t, double) { return std::sin(kTwoPi * t); }

std::vector<ShapeCase> Shapes() {
  return {
      {"sawtooth", PolyBLEP::kSawtooth, 0.5, NaiveSaw, {0.5}},
      {"square", PolyBLEP::kSquare, 0.5, NaiveSquare, {0.0, 0.5}},
      {"rectangle 0.25", PolyBLEP::kRectangle, 0.25, NaiveRect, {0.0, 0.25}},
      {"rectangle 0.125", PolyBLEP::kRectangle, 0.125, NaiveRect, {0.0, 0.125}},
      {"triangle", PolyBLEP::kTriangle, 0.5, NaiveTriangle, {0.25, 0.75}},
      {"sine", PolyBLEP::kSine, 0.5, NaiveSine, {}},
  };
}

double CircularDistance(double a, double b) {
  const double d = std::fabs(a - b);
  return std::min(d, 1.0 - d);
}

PolyBLEP Make(const ShapeCase& c, double increment, double amplitude = 1.0) {
  PolyBLEP osc;
  osc.SetShape(c.shape);
  osc.SetPulseWidth(c.pulseWidth);
  osc.SetIncrement(increment);
  osc.SetAmplitude(amplitude);
  return osc;
}

// More than one increment away from a jump or corner, every shape is its plain form.
TEST(PolyBLEP, MatchesNaiveFormsAwayFromEdges) {
  const double dt = 0.01;
  for (const ShapeCase& c : Shapes()) {
    SCOPED_TRACE(c.name);
    PolyBLEP osc = Make(c, dt, 0.5);
    int compared = 0;
    for (int i = 0; i < 1000; ++i) {
      const double t = i / 1000.0 + 0.0003;
      bool nearEdge = false;
      for (double e : c.edges) nearEdge = nearEdge || CircularDistance(t, e) <= dt;
      if (nearEdge) continue;
      osc.SetPhase(t);
      ASSERT_NEAR(osc.GetValue(), 0.5 * c.naive(t, c.pulseWidth), 1e-12) << t;
      ++compared;
    }
    EXPECT_GT(compared, 900);
  }
}

// Near a jump the corrected value lies between the two levels, at the midpoint on the jump.
TEST(PolyBLEP, StepsAreSmoothedAroundJumps) {
  const double dt = 0.01;
  PolyBLEP square = Make(Shapes()[1], dt);
  const struct {
    double t, expected;
  } squarePoints[] = {{0.0, 0.0},          {dt / 2, 0.75}, {1.0 - dt / 2, -0.75},
                      {0.5, 0.0},          {0.5 + dt / 2, -0.75}};
  for (const auto& p : squarePoints) {
    square.SetPhase(p.t);
    EXPECT_NEAR(square.GetValue(), p.expected, 1e-12) << p.t;
  }

  PolyBLEP saw = Make(Shapes()[0], dt);
  saw.SetPhase(0.0);
  EXPECT_EQ(saw.GetValue(), 0.0);
  saw.SetPhase(0.5);
  EXPECT_NEAR(saw.GetValue(), 0.0, 1e-12);  // midpoint of the jump from 1 to -1

  // The triangle's corners are rounded inward: the peak stays below 1, the trough above -1.
  PolyBLEP tri = Make(Shapes()[4], dt);
  tri.SetPhase(0.25);
  EXPECT_NEAR(tri.GetValue(), 1.0 - 4.0 * dt / 3.0, 1e-12);
  tri.SetPhase(0.75);
  EXPECT_NEAR(tri.GetValue(), -1.0 + 4.0 * dt / 3.0, 1e-12);
}

TEST(PolyBLEP, EdgeCases) {
  const std::vector<ShapeCase> shapes = Shapes();
  for (const ShapeCase& c : shapes) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 100; ++i) {
      const double t = i / 100.0;
      // At a quarter of the sample rate and above every shape is a sine.
      PolyBLEP fast = Make(c, 0.25, 0.8);
      fast.SetPhase(t);
      ASSERT_NEAR(fast.GetValue(), 0.8 * std::sin(kTwoPi * t), 1e-12);
      // A frozen phase (increment 0) gives the plain form, jumps included.
      PolyBLEP frozen = Make(c, 0.0);
      frozen.SetPhase(t);
      ASSERT_NEAR(frozen.GetValue(), c.naive(t, c.pulseWidth), 1e-12);
    }
  }

  // A rectangle of width 0.5 is the square.
  PolyBLEP rect = Make(shapes[2], 0.013);
  rect.SetPulseWidth(0.5);
  PolyBLEP square = Make(shapes[1], 0.013);
  for (int i = 0; i < 1000; ++i) {
    rect.SetPhase(i / 1000.0);
    square.SetPhase(i / 1000.0);
    ASSERT_NEAR(rect.GetValue(), square.GetValue(), 1e-12);
  }

  PolyBLEP unknown;
  unknown.SetShape(14);
  unknown.SetPhase(0.3);
  EXPECT_EQ(unknown.GetValue(), 0.0);
}

TEST(PolyBLEP, AdvancePhaseWraps) {
  PolyBLEP osc;
  osc.SetIncrement(0.3);
  osc.SetPhase(0.9);
  osc.AdvancePhase();
  EXPECT_NEAR(osc.Phase(), 0.2, 1e-12);
}

// Energy that lands between the harmonics (folded partials) relative to the harmonics' energy.
double AliasToHarmonicRatio(const std::vector<double>& x, int harmonicBin) {
  const int n = static_cast<int>(x.size());
  std::vector<double> c(n), s(n);
  for (int i = 0; i < n; ++i) {
    c[i] = std::cos(kTwoPi * i / n);
    s[i] = std::sin(kTwoPi * i / n);
  }
  double harmonic = 0.0;
  double alias = 0.0;
  for (int bin = 1; bin <= n / 2; ++bin) {
    double re = 0.0;
    double im = 0.0;
    int index = 0;
    for (int i = 0; i < n; ++i) {
      re += x[i] * c[index];
      im += x[i] * s[index];
      index += bin;
      if (index >= n) index -= n;
    }
    (bin % harmonicBin == 0 ? harmonic : alias) += re * re + im * im;
  }
  return alias / harmonic;
}

// 1230 Hz at 44100 Hz over 4410 samples: exactly 123 cycles, harmonics on every 123rd bin, while
// partials folded at the Nyquist frequency land between them.
TEST(PolyBLEP, AliasesAtLeastTenDecibelsLessThanNaiveShapes) {
  const double sr = 44100.0;
  const double f0 = 1230.0;
  const int n = 4410;
  for (const ShapeCase& c : Shapes()) {
    if (c.shape == PolyBLEP::kSine || c.pulseWidth == 0.125) continue;
    SCOPED_TRACE(c.name);
    std::vector<double> blep(n);
    std::vector<double> naive(n);
    PolyBLEP osc = Make(c, f0 / sr);
    for (int i = 0; i < n; ++i) {
      blep[i] = osc.GetValue();
      naive[i] = c.naive(osc.Phase(), c.pulseWidth);
      osc.AdvancePhase();
    }
    const double blepRatio = AliasToHarmonicRatio(blep, 123);
    const double naiveRatio = AliasToHarmonicRatio(naive, 123);
    EXPECT_LT(10.0 * std::log10(blepRatio / naiveRatio), -10.0);
  }
}

}  // namespace
