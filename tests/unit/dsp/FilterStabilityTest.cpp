// Every design at the corners of its control ranges, at low and high sample rates, and under
// sweeps from end to end: every section stays inside the stability triangle and the output
// stays finite and bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/Random.h"
#include "platform/dsp/Butterworth.h"
#include "platform/dsp/ChebyshevI.h"
#include "platform/dsp/RBJ.h"
#include "platform/dsp/SmoothedFilterDesign.h"

namespace {

struct DesignCase {
  const char* name;
  std::function<std::unique_ptr<Dsp::SmoothedFilterBase>(int transition)> make;
};

template <class D, class State>
DesignCase Case(const char* name) {
  return {name, [](int transition) {
            return std::make_unique<Dsp::SmoothedFilterDesign<D, 2, State>>(transition);
          }};
}

std::vector<DesignCase> AllDesigns() {
  namespace RBJ = Dsp::RBJ::Design;
  namespace Cheb = Dsp::ChebyshevI::Design;
  namespace Bw = Dsp::Butterworth::Design;
  using I = Dsp::DirectFormI;
  using II = Dsp::DirectFormII;
  return {
      Case<RBJ::LowPass, II>("RBJ LowPass"),         Case<RBJ::HighPass, II>("RBJ HighPass"),
      Case<RBJ::BandPass1, II>("RBJ BandPass1"),     Case<RBJ::BandStop, II>("RBJ BandStop"),
      Case<Cheb::LowPass<4>, II>("Cheb LowPass II"), Case<Cheb::HighPass<4>, II>("Cheb HighPass II"),
      Case<Cheb::LowPass<4>, I>("Cheb LowPass I"),   Case<Cheb::HighPass<4>, I>("Cheb HighPass I"),
      Case<Bw::BandPass<2>, II>("BW BandPass"),      Case<Bw::BandStop<2>, II>("BW BandStop"),
      Case<Bw::BandPass<2>, I>("BW BandPass I"),     Case<Bw::BandStop<2>, I>("BW BandStop I"),
      Case<Bw::LowShelf<2>, I>("BW LowShelf"),       Case<Bw::HighShelf<2>, I>("BW HighShelf"),
      Case<Bw::BandShelf<2>, I>("BW BandShelf"),
  };
}

// Every parameter other than the sample rate set from one control value, as the units do.
Dsp::Params AtControl(const Dsp::Filter& f, double sampleRate, double control) {
  Dsp::Params p = f.GetParams();
  p[0] = sampleRate;
  for (int i = 1; i < f.ParamCount(); ++i) p[i] = f.DescribeParam(i).ControlToNative(control);
  return p;
}

// Frequency at one end, the other parameters (Q, bandwidth, ripple, gain, order) at either end.
Dsp::Params AtCorner(const Dsp::Filter& f, double sampleRate, double freqControl,
                     double otherControl) {
  Dsp::Params p = AtControl(f, sampleRate, otherControl);
  const int freq = f.FindParamIndex(Dsp::kIdFrequency);
  p[freq] = f.DescribeParam(freq).ControlToNative(freqControl);
  return p;
}

double Noise() { return 2.0 * Quarnholt::DrawRandom() / Quarnholt::kRandomMax - 1.0; }

// Largest magnitude of the output, or infinity once a value is not finite.
double Peak(const std::vector<double>& v) {
  double m = 0.0;
  for (double x : v) {
    if (!std::isfinite(x)) return std::numeric_limits<double>::infinity();
    m = std::max(m, std::abs(x));
  }
  return m;
}

// Both poles of every section strictly inside the unit circle: |a2| < 1 and |a1| < 1 + a2.
bool Stable(const Dsp::Cascade& c) {
  for (int s = 0; s < c.stageCount; ++s) {
    const Dsp::Biquad& q = c.stages[s];
    if (!(std::abs(q.a2) < 1.0 && std::abs(q.a1) < 1.0 + q.a2)) return false;
    if (!std::isfinite(q.b0) || !std::isfinite(q.b1) || !std::isfinite(q.b2)) return false;
  }
  return c.stageCount > 0;
}

TEST(DspStability, CornersAreStableAndBounded) {
  Quarnholt::SeedRandom(7);
  for (const DesignCase& d : AllDesigns()) {
    for (double rate : {22050.0, 44100.0, 192000.0}) {
      for (double freq : {0.0, 1.0}) {
        for (double other : {0.0, 1.0}) {
          SCOPED_TRACE(std::string(d.name) + " rate " + std::to_string(rate) + " freq " +
                       std::to_string(freq) + " other " + std::to_string(other));
          auto f = d.make(512);
          f->ApplyParamValues(AtCorner(*f, rate, freq, other));
          EXPECT_TRUE(Stable(f->GetCascade()));
          constexpr int kFrames = 16384;
          std::vector<double> l(kFrames), r(kFrames);
          for (int n = 0; n < kFrames; ++n) l[n] = r[n] = Noise();
          double* ch[2] = {l.data(), r.data()};
          f->FilterInPlace(kFrames, ch);
          EXPECT_LT(Peak(l), 200.0);
          EXPECT_EQ(l, r);
        }
      }
    }
  }
}

// The frequency control automated like a host or an LFO would (a new value every block, fast
// and slow, over the whole range) with the other parameters at either extreme: sections stable
// at every step, output close to what the static designs allow.
TEST(DspStability, AutomatedSweepsStayBounded) {
  Quarnholt::SeedRandom(11);
  for (const DesignCase& d : AllDesigns()) {
    for (double rate : {44100.0, 96000.0}) {
      for (double other : {0.0, 1.0}) {
        for (double cyclesPerSecond : {0.5, 20.0}) {
          SCOPED_TRACE(std::string(d.name) + " rate " + std::to_string(rate) + " other " +
                       std::to_string(other) + " lfo " + std::to_string(cyclesPerSecond));
          auto f = d.make(512);
          std::vector<double> l(64), r(64);
          double* ch[2] = {l.data(), r.data()};
          double peak = 0.0;
          bool stable = true;
          const int blocks = static_cast<int>(rate * 2.0 / 64.0);
          for (int block = 0; block < blocks; ++block) {
            const double phase = 2.0 * 3.141592653589793 * cyclesPerSecond * block * 64.0 / rate;
            f->ApplyParamValues(AtCorner(*f, rate, 0.5 - 0.5 * std::cos(phase), other));
            for (int n = 0; n < 64; ++n) l[n] = r[n] = Noise();
            f->FilterInPlace(64, ch);
            peak = std::max(peak, Peak(l));
            stable = stable && Stable(f->GetCascade());
          }
          EXPECT_TRUE(stable);
          EXPECT_LT(peak, 200.0);
        }
      }
    }
  }
}

// Abuse: the frequency thrown from one end to the other every 1024 samples at 96 kHz, with the
// narrowest bands. Direct forms build such a resonance up from jump to jump; the state limit
// keeps it finite and bounded, and once the abuse stops the filter dies away as usual.
TEST(DspStability, FullRangeJumpsAreHeldByTheStateLimit) {
  Quarnholt::SeedRandom(13);
  for (const DesignCase& d : AllDesigns()) {
    SCOPED_TRACE(d.name);
    auto f = d.make(512);
    std::vector<double> l(64), r(64);
    double* ch[2] = {l.data(), r.data()};
    double peak = 0.0;
    for (int block = 0; block < 4000; ++block) {
      if (block % 16 == 0) f->ApplyParamValues(AtCorner(*f, 96000.0, (block / 16) % 2, 0.0));
      for (int n = 0; n < 64; ++n) l[n] = r[n] = Noise();
      f->FilterInPlace(64, ch);
      peak = std::max(peak, Peak(l));
    }
    EXPECT_LT(peak, 1e5);
    std::vector<double> tail(1 << 19, 0.0), tailRight(1 << 19, 0.0);
    double* t[2] = {tail.data(), tailRight.data()};
    f->FilterInPlace(static_cast<int>(tail.size()), t);
    EXPECT_LT(Peak(std::vector<double>(tail.end() - 1024, tail.end())), 1e-3);
  }
}

// A NaN or infinity in the input poisons only the block it arrives in.
TEST(DspStability, RecoversFromNonFiniteInput) {
  for (const DesignCase& d : AllDesigns()) {
    SCOPED_TRACE(d.name);
    auto f = d.make(512);
    f->ApplyParamValues(AtControl(*f, 44100.0, 0.5));
    for (double poison : {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()}) {
      std::vector<double> l(64, 0.1), r(64, 0.1);
      l[10] = r[10] = poison;
      double* ch[2] = {l.data(), r.data()};
      f->FilterInPlace(64, ch);
      std::fill(l.begin(), l.end(), 0.1);
      std::fill(r.begin(), r.end(), 0.1);
      f->FilterInPlace(64, ch);
      EXPECT_LT(Peak(l), 1e3);
    }
  }
}

// Values no control produces (no sample rate yet, NaN, zero or huge widths, a frequency past
// Nyquist) still give a working filter.
TEST(DspStability, UnusableValuesStillGiveFiniteOutput) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double bad[][5] = {
      {0.0, 2.0, 1000.0, 1.0, 1.0},    {-48000.0, 2.0, 1000.0, 1.0, 1.0},
      {nan, nan, nan, nan, nan},       {48000.0, 9.0, 30000.0, 0.0, 0.0},
      {48000.0, 0.0, -5.0, -1.0, inf}, {48000.0, 4.0, inf, 1e9, -inf},
  };
  for (const DesignCase& d : AllDesigns()) {
    for (const auto& values : bad) {
      SCOPED_TRACE(d.name);
      auto f = d.make(16);
      Dsp::Params p{};
      for (int i = 0; i < 5; ++i) p[i] = values[i];
      f->ApplyParamValues(p);
      f->ApplyParamValues(AtControl(*f, 48000.0, 0.5));  // and a glide out of it
      std::vector<double> l(256), r(256);
      for (int n = 0; n < 256; ++n) l[n] = r[n] = n % 7 == 0 ? 1.0 : -0.3;
      double* ch[2] = {l.data(), r.data()};
      f->FilterInPlace(256, ch);
      EXPECT_LT(Peak(l), 1e3);
    }
  }
}

}  // namespace
