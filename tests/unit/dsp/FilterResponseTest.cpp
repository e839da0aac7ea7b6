// Each family measured with sines: a settled sine through the filter, its amplitude taken over
// a whole number of cycles, against the analog prototype's magnitude at the pre-warped
// frequency (the bilinear transform maps tan(pi f / fs) exactly onto f).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <complex>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/dsp/Butterworth.h"
#include "platform/dsp/ChebyshevI.h"
#include "platform/dsp/RBJ.h"
#include "platform/dsp/SmoothedFilterDesign.h"

namespace {

// All measurements run at this sample rate; Warp and every tested frequency assume it.
constexpr double kRate = 48000.0;
constexpr int kSettle = 48000;  // one second
// At 48 kHz this is 0.1 s, so the correlation in MeasureSine spans whole cycles and picks up
// nothing from the sine's negative-frequency image.
constexpr int kWindow = 4800;   // whole cycles of every multiple of 10 Hz
constexpr double kPi = std::numbers::pi;

// The bilinear transform's frequency map: 1000 Hz gives tan(pi / 48), about 0.0655, and the ratio
// Warp(hz) / Warp(f) is what the analog prototypes take.
double Warp(double hz) { return std::tan(kPi * hz / kRate); }

// Amplitudes of the left and right outputs for a unit sine on the left and a half-size,
// inverted sine on the right.
struct Measured {
  double left;
  double right;
};

// History is cleared first so the previous frequency's tail does not reach this one, and the first
// second is discarded so the transient has decayed.
Measured MeasureSine(Dsp::Filter& filter, double hz) {
  filter.ClearHistory();
  const int total = kSettle + kWindow;
  std::vector<double> left(total), right(total);
  for (int n = 0; n < total; ++n) {
    left[n] = std::sin(2.0 * kPi * hz * n / kRate);
    right[n] = -0.5 * left[n];
  }
  double* channels[2] = {left.data(), right.data()};
  filter.FilterInPlace(total, channels);
  std::complex<double> l = 0.0, r = 0.0;
  // Correlating with e^(-j 2 pi f n / fs) over whole cycles picks out the component at hz: a sine
  // of amplitude A sums to magnitude A * N / 2.
  for (int n = kSettle; n < total; ++n) {
    const std::complex<double> basis = std::polar(1.0, -2.0 * kPi * hz * n / kRate);
    l += left[n] * basis;
    r += right[n] * basis;
  }
  // Hence 2 |l| / N for the left; the right input has half the amplitude, so 4 |r| / N rescales it
  // to match, and its inversion does not change the magnitude.
  return {2.0 * std::abs(l) / kWindow, 4.0 * std::abs(r) / kWindow};
}

template <class D, class State>
std::unique_ptr<Dsp::Filter> MakeWith(const std::vector<double>& values) {
  // Slots not given stay zero from Params{}; values[i] lands in slot i, in the order each design
  // lists them in Cases.
  auto f = std::make_unique<Dsp::SmoothedFilterDesign<D, 2, State>>(512);
  Dsp::Params p{};
  for (size_t i = 0; i < values.size(); ++i) p[i] = values[i];
  f->ApplyParamValues(p);
  return f;
}

using Maker = std::function<std::unique_ptr<Dsp::Filter>(bool directFormI)>;

template <class D>
Maker Make(std::vector<double> values) {
  // values is captured by copy, so the Maker outlives the vector passed to Make; each call builds
  // a new filter in the chosen direct form.
  return [values](bool formI) {
    return formI ? MakeWith<D, Dsp::DirectFormI>(values) : MakeWith<D, Dsp::DirectFormII>(values);
  };
}

// RBJ analog prototypes, s normalised to the centre frequency.
std::function<double(double)> Rbj(double f0,
                                  std::function<std::complex<double>(std::complex<double>)> h) {
  // s = j Warp(hz) / Warp(f0) puts s = j at the centre frequency. For example, the Q 4 low pass at
  // 2000 Hz gives 1 / (j / 4), a magnitude of 4, about +12 dB.
  return [=](double hz) { return std::abs(h(std::complex<double>(0.0, Warp(hz) / Warp(f0)))); };
}

// Q of an RBJ band given in octaves, with the cookbook's warping correction.
double OctavesToQ(double f0, double octaves) {
  const double w0 = 2.0 * kPi * f0 / kRate;
  // For 1000 Hz and one octave: w0 = 0.1309, w0 / sin(w0) is about 1.0029, and sinh(0.3476) is
  // about 0.3546, so Q is about 1.41.
  return 1.0 / (2.0 * std::sinh(std::numbers::ln2 / 2.0 * octaves * w0 / std::sin(w0)));
}

double Chebyshev(double x, int order) {
  // Inside [-1, 1] the cosine form gives the passband ripple; outside, the cosh form grows. For
  // order 2 at x = 2, cosh(2 acosh 2) = 2 * 4 - 1 = 7. Only t squared is used, so the sign lost to
  // abs does not matter.
  if (std::abs(x) <= 1.0) return std::cos(order * std::acos(x));
  return std::cosh(order * std::acosh(std::abs(x)));
}

std::function<double(double)> ChebyshevResponse(double fc, int order, double rippleDb, bool high) {
  return [=](double hz) {
    // Ripple in dB becomes epsilon squared: 3 dB gives 10^0.3 - 1, about 0.995, and at x = 1 the
    // magnitude is 1 / sqrt(1 + eps2), exactly the ripple below unity.
    const double eps2 = std::pow(10.0, rippleDb / 10.0) - 1.0;
    // A high pass uses the inverted ratio, so its passband lies where hz is above fc.
    const double x = high ? Warp(fc) / Warp(hz) : Warp(hz) / Warp(fc);
    const double t = Chebyshev(x, order);
    return 1.0 / std::sqrt(1.0 + eps2 * t * t);
  };
}

// Band variable of a Butterworth band design: +-1 at the edges centre -+ width / 2.
double BandX(double hz, double centre, double width) {
  const double lo = Warp(centre - width / 2.0), hi = Warp(centre + width / 2.0);
  const double w = Warp(hz);
  // The edges map to exactly -1 and +1, since at w = lo the numerator is lo (lo - hi). x = 0 lies
  // at the geometric mean of the warped edges: for centre 2400 and width 4000 the edges are 400
  // and 4400 Hz, and x = 0 falls near 1330 Hz, one of the tested frequencies.
  return (w * w - lo * hi) / (w * (hi - lo));
}

enum class Kind { kBandPass, kBandStop, kBandShelf, kLowShelf, kHighShelf };

std::function<double(double)> ButterworthResponse(Kind kind, int order, double f, double width,
                                                  double gainDb) {
  return [=](double hz) {
    // Gain in dB becomes a power ratio: +12 dB gives about 15.85.
    const double g2 = std::pow(10.0, gainDb / 10.0);
    double x2n = 0.0;
    if (kind == Kind::kLowShelf || kind == Kind::kHighShelf)
      x2n = std::pow(Warp(hz) / Warp(f), 2.0 * order);
    else
      x2n = std::pow(BandX(hz, f, width), 2.0 * order);
    switch (kind) {
      // An order n Butterworth in the band variable has power 1 / (1 + x^2n), so it is 3 dB down
      // at the edges, where x = +-1.
      case Kind::kBandPass: return std::sqrt(1.0 / (1.0 + x2n));
      case Kind::kBandStop: return std::sqrt(x2n / (1.0 + x2n));
      case Kind::kBandShelf:
      // Power moves from g2 where x is small (at DC for a low shelf, mid-band for a band shelf) to
      // 1 far away; the high shelf swaps the two ends.
      case Kind::kLowShelf: return std::sqrt((g2 + x2n) / (1.0 + x2n));
      case Kind::kHighShelf: return std::sqrt((1.0 + g2 * x2n) / (1.0 + x2n));
    }
    // Not reached for the five kinds; it keeps every path returning a value.
    return 0.0;
  };
}

struct ResponseCase {
  const char* name;
  Maker make;
  std::function<double(double)> expected;
  // Frequencies at which to check, spread around each design's edges and deep into its stop or
  // shelf region.
  std::vector<double> hz;
};

// Each parameter list starts with the sample rate. After it, RBJ takes frequency and Q or octaves,
// and Chebyshev takes order, cutoff and ripple in dB. Butterworth takes order, centre or corner,
// and width and gain as the design needs.
std::vector<ResponseCase> Cases() {
  namespace RBJ = Dsp::RBJ::Design;
  namespace Cheb = Dsp::ChebyshevI::Design;
  namespace Bw = Dsp::Butterworth::Design;
  using C = std::complex<double>;
  // RBJ band widths are in octaves, so the prototypes need the matching Q; one octave at 1000 Hz
  // gives about 1.41.
  const double bpQ = OctavesToQ(1000.0, 1.0);
  const double bsQ = OctavesToQ(3000.0, 0.5);
  return {
      {"RBJ LowPass Q 0.7071", Make<RBJ::LowPass>({kRate, 1000.0, 0.7071}),
       Rbj(1000.0, [](C s) { return 1.0 / (s * s + s / 0.7071 + 1.0); }),
       {100.0, 500.0, 1000.0, 2000.0, 8000.0, 20000.0}},
      {"RBJ LowPass Q 4", Make<RBJ::LowPass>({kRate, 2000.0, 4.0}),
       Rbj(2000.0, [](C s) { return 1.0 / (s * s + s / 4.0 + 1.0); }),
       {200.0, 1800.0, 2000.0, 2200.0, 6000.0}},
      {"RBJ HighPass Q 2", Make<RBJ::HighPass>({kRate, 1000.0, 2.0}),
       Rbj(1000.0, [](C s) { return s * s / (s * s + s / 2.0 + 1.0); }),
       {100.0, 700.0, 1000.0, 3000.0, 15000.0}},
      {"RBJ BandPass1 1 octave", Make<RBJ::BandPass1>({kRate, 1000.0, 1.0}),
       Rbj(1000.0, [bpQ](C s) { return s / (s * s + s / bpQ + 1.0); }),
       {100.0, 700.0, 1000.0, 1400.0, 9000.0}},
      {"RBJ BandStop half octave", Make<RBJ::BandStop>({kRate, 3000.0, 0.5}),
       Rbj(3000.0, [bsQ](C s) { return (s * s + 1.0) / (s * s + s / bsQ + 1.0); }),
       {300.0, 2500.0, 2900.0, 3000.0, 3300.0, 12000.0}},
      {"Chebyshev LowPass order 2, 3 dB", Make<Cheb::LowPass<4>>({kRate, 2.0, 1000.0, 3.0}),
       ChebyshevResponse(1000.0, 2, 3.0, false), {10.0, 500.0, 700.0, 1000.0, 2000.0, 5000.0}},
      {"Chebyshev LowPass order 4, 1 dB", Make<Cheb::LowPass<4>>({kRate, 4.0, 2000.0, 1.0}),
       ChebyshevResponse(2000.0, 4, 1.0, false), {100.0, 800.0, 1800.0, 2000.0, 3000.0}},
      {"Chebyshev LowPass order 3, 0.5 dB", Make<Cheb::LowPass<4>>({kRate, 3.0, 5000.0, 0.5}),
       ChebyshevResponse(5000.0, 3, 0.5, false), {10.0, 2500.0, 4500.0, 5000.0, 9000.0}},
      {"Chebyshev HighPass order 2, 6 dB", Make<Cheb::HighPass<4>>({kRate, 2.0, 500.0, 6.0}),
       ChebyshevResponse(500.0, 2, 6.0, true), {100.0, 400.0, 500.0, 800.0, 20000.0}},
      {"Chebyshev HighPass order 4, 12 dB", Make<Cheb::HighPass<4>>({kRate, 4.0, 3000.0, 12.0}),
       ChebyshevResponse(3000.0, 4, 12.0, true), {2000.0, 2900.0, 3000.0, 4000.0, 10000.0}},
      {"Butterworth BandPass order 2", Make<Bw::BandPass<2>>({kRate, 2.0, 2400.0, 4000.0}),
       ButterworthResponse(Kind::kBandPass, 2, 2400.0, 4000.0, 0.0),
       {100.0, 400.0, 1330.0, 2400.0, 4400.0, 12000.0}},
      {"Butterworth BandPass order 1", Make<Bw::BandPass<2>>({kRate, 1.0, 1000.0, 400.0}),
       ButterworthResponse(Kind::kBandPass, 1, 1000.0, 400.0, 0.0),
       {200.0, 800.0, 1000.0, 1200.0, 5000.0}},
      {"Butterworth BandStop order 2", Make<Bw::BandStop<2>>({kRate, 2.0, 2400.0, 4000.0}),
       ButterworthResponse(Kind::kBandStop, 2, 2400.0, 4000.0, 0.0),
       {50.0, 400.0, 1000.0, 4400.0, 9000.0}},
      {"Butterworth LowShelf +12 dB", Make<Bw::LowShelf<2>>({kRate, 2.0, 400.0, 12.0}),
       ButterworthResponse(Kind::kLowShelf, 2, 400.0, 0.0, 12.0),
       {10.0, 200.0, 400.0, 800.0, 8000.0}},
      {"Butterworth LowShelf order 1, -12 dB", Make<Bw::LowShelf<2>>({kRate, 1.0, 400.0, -12.0}),
       ButterworthResponse(Kind::kLowShelf, 1, 400.0, 0.0, -12.0), {10.0, 400.0, 3000.0}},
      {"Butterworth HighShelf -9 dB", Make<Bw::HighShelf<2>>({kRate, 2.0, 4400.0, -9.0}),
       ButterworthResponse(Kind::kHighShelf, 2, 4400.0, 0.0, -9.0),
       {100.0, 2200.0, 4400.0, 8800.0, 23000.0}},
      {"Butterworth BandShelf +6 dB", Make<Bw::BandShelf<2>>({kRate, 2.0, 2400.0, 4000.0, 6.0}),
       ButterworthResponse(Kind::kBandShelf, 2, 2400.0, 4000.0, 6.0),
       {20.0, 400.0, 1330.0, 4400.0, 15000.0}},
      {"Butterworth BandShelf -24 dB", Make<Bw::BandShelf<2>>({kRate, 2.0, 1000.0, 500.0, -24.0}),
       ButterworthResponse(Kind::kBandShelf, 2, 1000.0, 500.0, -24.0),
       {100.0, 750.0, 970.0, 1250.0, 6000.0}},
  };
}

TEST(DspResponse, SinesMatchTheAnalyticMagnitude) {
  for (const ResponseCase& c : Cases()) {
    for (bool formI : {true, false}) {
      auto filter = c.make(formI);
      // One filter serves all frequencies of a case and form, since MeasureSine clears its history
      // each time.
      for (double hz : c.hz) {
        SCOPED_TRACE(std::string(c.name) + (formI ? " DF1 " : " DF2 ") + std::to_string(hz));
        const double expected = c.expected(hz);
        const Measured m = MeasureSine(*filter, hz);
        // Both channels pass through the same sections, so after rescaling they must agree; a
        // difference would mean the channels share or mix state.
        EXPECT_NEAR(m.left, m.right, 1e-9) << "channels differ";
        // Below 1e-3 (-60 dB) a dB comparison would magnify round-off, so a small absolute bound
        // is used instead; elsewhere the match must be within 0.01 dB.
        if (expected < 1e-3) {
          EXPECT_LT(m.left, 2e-3);
        } else {
          EXPECT_NEAR(20.0 * std::log10(m.left), 20.0 * std::log10(expected), 0.01);
        }
      }
    }
  }
}

// The band parameters mean what the units expect: the RBJ band is one octave wide between its
// half-power points, and the Butterworth band edges sit at centre -/+ width / 2.
TEST(DspResponse, BandWidthsMeanWhatTheySay) {
  // Response takes the frequency as a fraction of the sample rate.
  Dsp::SmoothedFilterDesign<Dsp::RBJ::Design::BandPass1, 2, Dsp::DirectFormII> rbj(0);
  rbj.ApplyParamValues({kRate, 1000.0, 1.0});
  const auto gain = [&](double hz) { return std::abs(rbj.GetCascade().Response(hz / kRate)); };
  // Half power is the peak amplitude divided by sqrt 2.
  const double half = gain(1000.0) / std::sqrt(2.0);
  // Bisection on a log scale: each step takes the geometric midpoint and replaces whichever end
  // lies on the same side of the half-power level, so after 60 halvings lo sits on the crossing.
  auto edge = [&](double lo, double hi) {
    for (int i = 0; i < 60; ++i) {
      const double mid = std::sqrt(lo * hi);
      ((gain(mid) > half) == (gain(lo) > half) ? lo : hi) = mid;
    }
    return lo;
  };
  const double lower = edge(100.0, 1000.0), upper = edge(1000.0, 10000.0);
  // The two crossings must be one octave apart, a ratio of 2, within 0.01 octave.
  EXPECT_NEAR(std::log2(upper / lower), 1.0, 0.01);

  Dsp::SmoothedFilterDesign<Dsp::Butterworth::Design::BandPass<2>, 2, Dsp::DirectFormI> bw(0);
  bw.ApplyParamValues({kRate, 2.0, 2400.0, 4000.0});
  // Centre 2400 and width 4000 put the edges at 400 and 4400 Hz, where an order 2 Butterworth band
  // pass is exactly at half power.
  for (double hz : {400.0, 4400.0})
    EXPECT_NEAR(std::abs(bw.GetCascade().Response(hz / kRate)), std::sqrt(0.5), 1e-9);
  // An order 2 band pass is built from two sections.
  EXPECT_EQ(bw.GetCascade().stageCount, 2);
}

// A design that keeps its prototype between calls gives, call after call, the bits a fresh
// design gives: a cutoff glide (the prototype kept), then ripple and order changes (made anew).
TEST(DspResponse, KeptPrototypeGivesTheNumbersOfAFreshDesign) {
  // Each entry holds rate, order, cutoff and ripple: a small cutoff glide, a jump, ripple and
  // order changes, a rate change, then zero and negative ripple.
  const Dsp::Params steps[] = {
      {44100.0, 4.0, 800.0, 1.0},  {44100.0, 4.0, 820.0, 1.0},  {44100.0, 4.0, 15000.0, 1.0},
      {44100.0, 4.0, 15000.0, 3.0}, {44100.0, 2.0, 15000.0, 3.0}, {48000.0, 2.0, 100.0, 3.0},
      {44100.0, 3.0, 100.0, 0.0},  {44100.0, 3.0, 100.0, -1.0}, {44100.0, 4.0, 5000.0, 0.2}};
  using Design = void (*)(const Dsp::Params&, int, Dsp::Cascade&, Dsp::ChebyshevI::PrototypeMemo&);
  for (const Design design : {Design(&Dsp::ChebyshevI::DesignLowPass), Design(&Dsp::ChebyshevI::DesignHighPass)}) {
    // kept persists across the steps, while none is new each time, so the fresh design has nothing
    // to reuse.
    Dsp::ChebyshevI::PrototypeMemo kept;
    for (const Dsp::Params& p : steps) {
      Dsp::Cascade withKept, fresh;
      Dsp::ChebyshevI::PrototypeMemo none;
      design(p, 4, withKept, kept);
      design(p, 4, fresh, none);
      ASSERT_EQ(withKept.stageCount, fresh.stageCount);
      // memcmp demands identical bits, not just close coefficients.
      EXPECT_EQ(std::memcmp(withKept.stages, fresh.stages, sizeof fresh.stages), 0)
          << "order " << p[1] << ", " << p[2] << " Hz, ripple " << p[3];
    }
  }
}

// Normalising at DC or Nyquist gives the bits of the complex response's magnitude there, for
// ordinary sections and for sections whose response there is not usable (a pole or a zero on
// the point: the cascade is then left as it was).
TEST(DspResponse, NormalisingAtARealPointGivesTheComplexMagnitude) {
  const auto complexMagnitude = [](const Dsp::Cascade& c, std::complex<double> z) {
    std::complex<double> h = 1.0;
    // The product of the sections' complex responses at z, so its magnitude is the whole cascade's
    // gain there.
    for (int s = 0; s < c.stageCount; ++s) h *= c.stages[s].ResponseAt(z);
    return std::abs(h);
  };
  struct Case {
    Dsp::Biquad sections[2];
    int count;
  };
  const Case cases[] = {
      {{{0.25, 0.5, 0.25, -0.3, 0.2}, {1.0, -2.0, 1.0, 1.1, 0.45}}, 2},
      {{{0.001, 0.002, 0.001, -1.99, 0.9901}, {}}, 1},
      {{{1.0, -1.0, 0.0, -1.0, 0.0}, {}}, 1},                          // pole at DC
      {{{1.0, 2.0, 1.0, 0.5, 0.1}, {0.3, 0.0, -0.3, -0.2, 0.6}}, 2},   // zeros at Nyquist
      {{{-0.0, 0.0, -0.0, 0.0, 0.0}, {1.0, 0.5, 0.25, 0.1, 0.05}}, 2},  // no numerator
  };
  for (const Case& c : cases) {
    for (const double z : {1.0, -1.0}) {
      Dsp::Cascade cascade;
      for (int s = 0; s < c.count; ++s) cascade.Add(c.sections[s]);
      Dsp::Cascade expected = cascade;
      // The normalisation as written with complex arithmetic throughout.
      for (int s = 0; s < expected.stageCount; ++s) {
        Dsp::Biquad& q = expected.stages[s];
        const double disc = q.a1 * q.a1 - 4.0 * q.a2;
        double angle = 0.0;
        if (disc < 0.0) {
          // For complex poles, a1 = -2 r cos w and a2 = r^2, so -a1 / (2 sqrt a2) = cos w, and the
          // clamp keeps rounding from pushing it past +-1. The second case, a1 = -1.99 and a2 =
          // 0.9901, has disc = -0.0003 and takes this branch.
          angle = std::acos(std::clamp(-q.a1 / (2.0 * std::sqrt(q.a2)), -1.0, 1.0));
        } else {
          const double root = std::sqrt(disc);
          const double p1 = 0.5 * (-q.a1 + root), p2 = 0.5 * (-q.a1 - root);
          // With real poles the larger one decides: angle 0 if it is positive, pi if negative. The
          // pole-at-DC case has poles 1 and 0, so it gets angle 0, where its response is infinite.
          angle = (std::abs(p1) >= std::abs(p2) ? p1 : p2) >= 0.0 ? 0.0 : kPi;
        }
        const double m = std::abs(q.ResponseAt(std::polar(1.0, angle)));
        // A section whose magnitude there is infinite or near zero is left unscaled, as is the
        // whole cascade below when its total is.
        if (m > 1e-12 && std::isfinite(m)) {
          q.b0 *= 1.0 / m;
          q.b1 *= 1.0 / m;
          q.b2 *= 1.0 / m;
        }
      }
      const double total = complexMagnitude(expected, z);
      if (total > 1e-12 && std::isfinite(total)) {
        // The remaining factor is split evenly as an n-th root: two sections with a total of 1.4
        // each get sqrt(0.5), about 0.707, which brings the total to 0.7.
        const double share = std::pow(0.7 / total, 1.0 / expected.stageCount);
        for (int s = 0; s < expected.stageCount; ++s) {
          expected.stages[s].b0 *= share;
          expected.stages[s].b1 *= share;
          expected.stages[s].b2 *= share;
        }
      }
      cascade.NormaliseAt(z, 0.7);
      // The bits must match, so this reference's order of operations, multiplying by 1 / m and
      // then by share, is what the cascade is held to.
      EXPECT_EQ(std::memcmp(cascade.stages, expected.stages, sizeof expected.stages), 0)
          << "first section b0 " << c.sections[0].b0 << ", at " << z;
    }
  }
}

}  // namespace
