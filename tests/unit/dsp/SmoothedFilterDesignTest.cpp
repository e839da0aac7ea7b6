#include "platform/dsp/SmoothedFilterDesign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/dsp/ChebyshevI.h"
#include "platform/dsp/RBJ.h"

namespace {

using LowPass = Dsp::SmoothedFilterDesign<Dsp::RBJ::Design::LowPass, 2, Dsp::DirectFormII>;
constexpr int kFreq = 1;  // frequency index of the RBJ low-pass

Dsp::Params LowPassAt(double hz) { return {48000.0, hz, 0.7}; }

// Runs frames samples of a steady signal through both channels.
void Feed(Dsp::Filter& f, int frames, double value = 0.25) {
  std::vector<double> l(frames, value), r(frames, -value);
  double* ch[2] = {l.data(), r.data()};
  f.FilterInPlace(frames, ch);
}

bool SameCoefficients(const Dsp::Cascade& a, const Dsp::Cascade& b) {
  if (a.stageCount != b.stageCount) return false;
  for (int s = 0; s < a.stageCount; ++s) {
    const Dsp::Biquad &x = a.stages[s], &y = b.stages[s];
    if (x.b0 != y.b0 || x.b1 != y.b1 || x.b2 != y.b2 || x.a1 != y.a1 || x.a2 != y.a2) return false;
  }
  return true;
}

Dsp::Cascade Designed(const Dsp::Params& p) {
  Dsp::Cascade c;
  Dsp::RBJ::Design::LowPass::Design(p, c);
  return c;
}

TEST(DspSmoothing, FirstApplyJumpsEvenAfterALengthChange) {
  for (bool lengthFirst : {false, true}) {
    LowPass f(512);
    if (lengthFirst) f.SetTransitionLength(2048);
    f.ApplyParamValues(LowPassAt(1000.0));
    EXPECT_EQ(f.GetReachedParam(kFreq), 1000.0);
    EXPECT_EQ(f.GetRemainingTransition(), 0);
    EXPECT_TRUE(SameCoefficients(f.GetCascade(), Designed(LowPassAt(1000.0))));
  }
}

TEST(DspSmoothing, LaterApplyGlidesLinearlyAndLandsOnTheTarget) {
  LowPass f(512);
  f.ApplyParamValues(LowPassAt(1000.0));
  f.ApplyParamValues(LowPassAt(2000.0));
  EXPECT_EQ(f.GetParam(kFreq), 2000.0);  // the stored value is the target at once
  EXPECT_EQ(f.GetReachedParam(kFreq), 1000.0);
  EXPECT_EQ(f.GetRemainingTransition(), 512);
  Feed(f, 100);
  Feed(f, 28);
  EXPECT_DOUBLE_EQ(f.GetReachedParam(kFreq), 1250.0);
  Feed(f, 256);
  EXPECT_DOUBLE_EQ(f.GetReachedParam(kFreq), 1750.0);
  Feed(f, 127);
  EXPECT_EQ(f.GetRemainingTransition(), 1);
  Feed(f, 1);
  EXPECT_EQ(f.GetReachedParam(kFreq), 2000.0);
  EXPECT_EQ(f.GetRemainingTransition(), 0);
  EXPECT_TRUE(SameCoefficients(f.GetCascade(), Designed(LowPassAt(2000.0))));
}

// Only processing moves a glide: setters, clearing and empty blocks leave it where it is, and
// clearing the history keeps the pending transition.
TEST(DspSmoothing, NoProgressWithoutProcessing) {
  LowPass f(512);
  f.ApplyParamValues(LowPassAt(1000.0));
  f.ApplyParamValues(LowPassAt(2000.0));
  Feed(f, 128);
  f.ClearHistory();
  double* none[2] = {nullptr, nullptr};
  f.FilterInPlace(0, none);
  EXPECT_DOUBLE_EQ(f.GetReachedParam(kFreq), 1250.0);
  EXPECT_EQ(f.GetRemainingTransition(), 384);
  Feed(f, 384);
  EXPECT_EQ(f.GetReachedParam(kFreq), 2000.0);
}

TEST(DspSmoothing, ClearHistoryZeroesTheState) {
  LowPass f(512);
  f.ApplyParamValues(LowPassAt(1000.0));
  Feed(f, 300, 1.0);
  f.ClearHistory();
  std::vector<double> l(64, 0.0), r(64, 0.0);
  double* ch[2] = {l.data(), r.data()};
  f.FilterInPlace(64, ch);
  for (int n = 0; n < 64; ++n) ASSERT_EQ(l[n], 0.0) << n;
}

TEST(DspSmoothing, ApplyMidGlideStartsFromTheValueReached) {
  LowPass f(512);
  f.ApplyParamValues(LowPassAt(1000.0));
  f.ApplyParamValues(LowPassAt(2000.0));
  Feed(f, 128);
  f.ApplyParamValues(LowPassAt(3000.0));
  EXPECT_DOUBLE_EQ(f.GetReachedParam(kFreq), 1250.0);
  EXPECT_EQ(f.GetRemainingTransition(), 512);
  Feed(f, 256);
  EXPECT_DOUBLE_EQ(f.GetReachedParam(kFreq), 2125.0);
}

TEST(DspSmoothing, SetTransitionLengthRestartsFromTheValueReached) {
  LowPass f(512);
  f.ApplyParamValues(LowPassAt(1000.0));
  f.ApplyParamValues(LowPassAt(2000.0));
  Feed(f, 128);
  f.SetTransitionLength(1000);
  EXPECT_EQ(f.GetTransitionLength(), 1000);
  EXPECT_EQ(f.GetRemainingTransition(), 1000);
  EXPECT_DOUBLE_EQ(f.GetReachedParam(kFreq), 1250.0);
  Feed(f, 500);
  EXPECT_DOUBLE_EQ(f.GetReachedParam(kFreq), 1625.0);
  Feed(f, 500);
  EXPECT_EQ(f.GetReachedParam(kFreq), 2000.0);

  // Without a running glide a new length only applies to later changes.
  f.SetTransitionLength(64);
  EXPECT_EQ(f.GetRemainingTransition(), 0);
  f.AssignById(Dsp::kIdFrequency, 3000.0);
  EXPECT_EQ(f.GetRemainingTransition(), 64);

  // Length 0: a running glide lands at once and later changes jump.
  f.SetTransitionLength(0);
  EXPECT_EQ(f.GetReachedParam(kFreq), 3000.0);
  f.AssignById(Dsp::kIdFrequency, 500.0);
  EXPECT_EQ(f.GetReachedParam(kFreq), 500.0);
  EXPECT_EQ(f.GetRemainingTransition(), 0);
}

TEST(DspSmoothing, SampleRateAndOrderNeverGlide) {
  using Cheb = Dsp::SmoothedFilterDesign<Dsp::ChebyshevI::Design::LowPass<4>, 2, Dsp::DirectFormI>;
  Cheb f(512);
  f.ApplyParamValues({44100.0, 2.0, 1000.0, 1.0});
  EXPECT_EQ(f.GetCascade().stageCount, 1);
  f.ApplyParamValues({48000.0, 4.0, 3000.0, 1.0});
  EXPECT_EQ(f.GetReachedParam(0), 48000.0);
  EXPECT_EQ(f.GetReachedParam(1), 4.0);
  EXPECT_EQ(f.GetReachedParam(2), 1000.0);
  EXPECT_EQ(f.GetCascade().stageCount, 2);
  Feed(f, 256);
  EXPECT_DOUBLE_EQ(f.GetReachedParam(2), 2000.0);
  // A sample-rate change mid-glide neither restarts nor ends it.
  f.AssignById(Dsp::kIdSampleRate, 96000.0);
  EXPECT_EQ(f.GetReachedParam(0), 96000.0);
  EXPECT_EQ(f.GetRemainingTransition(), 512);
  EXPECT_DOUBLE_EQ(f.GetReachedParam(2), 2000.0);
  // Only rate and order changed: nothing glides.
  Feed(f, 512);
  f.ApplyParamValues({44100.0, 3.0, 3000.0, 1.0});
  EXPECT_EQ(f.GetRemainingTransition(), 0);
  EXPECT_EQ(f.GetCascade().stageCount, 2);
}

// During a glide the filter is re-designed every kRedesignInterval samples (at the values of
// the stretch's end) and the coefficients ramp there sample by sample; the host's block sizes
// change nothing.
TEST(DspSmoothing, GlideRampsTowardsEachStretchDesignIndependentOfBlocks) {
  static_assert(Dsp::SmoothedFilterBase::kRedesignInterval == 16);
  LowPass f(512);
  f.ApplyParamValues(LowPassAt(1000.0));
  f.ApplyParamValues(LowPassAt(2000.0));
  Feed(f, 96);
  const Dsp::Biquad from = f.GetCascade().stages[0];
  EXPECT_TRUE(SameCoefficients(f.GetCascade(), Designed(LowPassAt(1000.0 + 1000.0 * 96 / 512))));
  const Dsp::Biquad to = Designed(LowPassAt(1000.0 + 1000.0 * 112 / 512)).stages[0];
  Feed(f, 4);
  EXPECT_NEAR(f.GetCascade().stages[0].a1, from.a1 + 0.25 * (to.a1 - from.a1), 1e-15);
  EXPECT_NEAR(f.GetCascade().stages[0].b0, from.b0 + 0.25 * (to.b0 - from.b0), 1e-15);
  Feed(f, 12);
  EXPECT_TRUE(SameCoefficients(f.GetCascade(), Designed(LowPassAt(1000.0 + 1000.0 * 112 / 512))));

  std::vector<double> outputs[3];
  const int blockSizes[3] = {1, 37, 2000};
  for (int k = 0; k < 3; ++k) {
    LowPass g(512);
    g.ApplyParamValues(LowPassAt(200.0));
    g.ApplyParamValues(LowPassAt(9000.0));
    std::vector<double> l(2000), r(2000);
    for (int n = 0; n < 2000; ++n) l[n] = r[n] = std::sin(0.3 * n);
    for (int start = 0; start < 2000; start += blockSizes[k]) {
      double* ch[2] = {l.data() + start, r.data() + start};
      g.FilterInPlace(std::min(blockSizes[k], 2000 - start), ch);
    }
    outputs[k] = l;
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  EXPECT_EQ(outputs[0], outputs[2]);
}

// A low-pass opened during a steady tone lets it through gradually, not in one step.
TEST(DspSmoothing, GlideIsHeardGradually) {
  LowPass f(2048);
  f.ApplyParamValues(LowPassAt(300.0));
  const double w = 2.0 * 3.141592653589793 * 3000.0 / 48000.0;
  std::vector<double> l(6144), r(6144);
  for (int n = 0; n < 6144; ++n) l[n] = r[n] = std::sin(w * n);
  double* ch[2] = {l.data(), r.data()};
  f.FilterInPlace(2048, ch);  // settled closed
  f.ApplyParamValues(LowPassAt(6000.0));
  double* rest[2] = {l.data() + 2048, r.data() + 2048};
  f.FilterInPlace(4096, rest);
  auto peak = [&](int from) {
    double m = 0.0;
    for (int n = from; n < from + 256; ++n) m = std::max(m, std::abs(l[n]));
    return m;
  };
  const double closed = peak(1792), quarter = peak(2048 + 384), half = peak(2048 + 896),
               open = peak(2048 + 3072);
  EXPECT_LT(closed, 0.02);
  EXPECT_LT(closed, quarter);
  EXPECT_LT(quarter, half);
  EXPECT_LT(half, open);
  EXPECT_GT(open, 0.95);  // 3 kHz is an octave below the open cutoff
}

}  // namespace

// A stereo filter runs both channels side by side; each channel must come out bit for bit as a
// one-channel filter of the same design makes it: steady, gliding, and with one channel silent.
template <class Design, class State>
void ExpectPairMatchesSingleChannels(const std::vector<Dsp::Params>& settings) {
  Dsp::SmoothedFilterDesign<Design, 2, State> stereo(300);
  Dsp::SmoothedFilterDesign<Design, 1, State> left(300), right(300);
  std::vector<double> l(700), r(700);
  std::uint32_t seed = 12345;
  const auto noise = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / (1u << 23) - 1.0;
  };
  int block = 0;
  for (const Dsp::Params& p : settings) {
    stereo.ApplyParamValues(p);
    left.ApplyParamValues(p);
    right.ApplyParamValues(p);
    for (int k = 0; k < 3; ++k, ++block) {
      const int frames = 100 + 211 * k;
      for (int n = 0; n < frames; ++n) {
        l[n] = noise();
        r[n] = block % 4 == 3 ? 0.0 : 0.5 * noise();  // now and then a silent right channel
      }
      std::vector<double> l1(l.begin(), l.begin() + frames), r1(r.begin(), r.begin() + frames);
      double* both[2] = {l.data(), r.data()};
      double* one[1] = {l1.data()};
      stereo.FilterInPlace(frames, both);
      left.FilterInPlace(frames, one);
      one[0] = r1.data();
      right.FilterInPlace(frames, one);
      ASSERT_EQ(std::memcmp(l.data(), l1.data(), frames * sizeof(double)), 0) << "block " << block;
      ASSERT_EQ(std::memcmp(r.data(), r1.data(), frames * sizeof(double)), 0) << "block " << block;
    }
  }
}

TEST(DspSmoothing, StereoPairGivesTheNumbersOfTwoSingleChannels) {
  ExpectPairMatchesSingleChannels<Dsp::RBJ::Design::LowPass, Dsp::DirectFormII>(
      {LowPassAt(500.0), LowPassAt(12000.0), {48000.0, 300.0, 40.0}, LowPassAt(2000.0)});
  ExpectPairMatchesSingleChannels<Dsp::ChebyshevI::Design::LowPass<4>, Dsp::DirectFormI>(
      {{44100.0, 4.0, 800.0, 1.0}, {44100.0, 4.0, 15000.0, 3.0}, {44100.0, 2.0, 100.0, 1.0}});
  // Gliding cascades of one to four sections, and a change of layout mid-glide.
  ExpectPairMatchesSingleChannels<Dsp::ChebyshevI::Design::HighPass<8>, Dsp::DirectFormII>(
      {{44100.0, 8.0, 700.0, 1.0}, {44100.0, 8.0, 9000.0, 2.0}, {44100.0, 6.0, 300.0, 0.5},
       {44100.0, 6.0, 4000.0, 0.5}, {44100.0, 2.0, 1500.0, 0.5}, {44100.0, 1.0, 200.0, 0.5}});
}

// Designs run together (their sections sample by sample in one loop) must give bit for bit what
// running each in turn gives: two designs in series on one pair and a third on another pair,
// steady and gliding, with a silent channel, with chains too long for one loop, with the
// same pair given twice or one buffer as both channels (those take the one-by-one path), and
// with a glide of the third design that starts later or is shorter than the others' (their runs
// part at the start of a block or in the middle of one).
TEST(DspSmoothing, DesignsRunTogetherGiveTheNumbersOfOneAfterAnother) {
  using Cheby = Dsp::SmoothedFilterDesign<Dsp::ChebyshevI::Design::LowPass<8>, 2, Dsp::DirectFormI>;
  using Rbj = Dsp::SmoothedFilterDesign<Dsp::RBJ::Design::LowPass, 2, Dsp::DirectFormI>;
  struct Case {
    double firstOrder;   // sections: order / 2
    bool secondPairApart;
    bool oneBuffer;
    int bGlideBlock = 4;   // the block where the third design's glide starts
    int bLength = 300;     // its transition length
  };
  const Case cases[] = {{4.0, true, false},         {2.0, true, false},         {8.0, false, false},
                        {8.0, true, false},         {4.0, true, true},          {2.0, true, false, 5},
                        {2.0, true, false, 4, 200}, {4.0, false, false, 4, 200}};
  for (const Case& c : cases) {
    Cheby a1(300), a1Alone(300);
    Rbj a2(300), a2Alone(300), b(c.bLength), bAlone(c.bLength);
    std::uint32_t seed = 99;
    const auto noise = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<double>(seed >> 8) / (1u << 23) - 1.0;
    };
    std::vector<double> pairA[2], pairB[2], aloneA[2], aloneB[2];
    for (int block = 0; block < 12; ++block) {
      // Blocks 0-3 steady, then a glide starts (4) and runs on, then it lands and stays.
      if (block == 0 || block == 4) {
        const double hz = block == 0 ? 900.0 : 5000.0;
        for (Cheby* f : {&a1, &a1Alone}) f->ApplyParamValues({44100.0, c.firstOrder, hz, 1.0});
        for (Rbj* f : {&a2, &a2Alone}) f->ApplyParamValues({44100.0, 2.0 * hz, 0.9});
      }
      if (block == 0 || block == c.bGlideBlock) {
        const double hz = block == 0 ? 900.0 : 5000.0;
        for (Rbj* f : {&b, &bAlone}) f->ApplyParamValues({44100.0, 0.5 * hz, 2.0});
      }
      const int frames = 128 + 37 * block;
      for (auto* v : {&pairA[0], &pairA[1], &pairB[0], &pairB[1]}) v->resize(frames);
      for (int n = 0; n < frames; ++n) {
        pairA[0][n] = noise();
        pairA[1][n] = block == 2 ? 0.0 : 0.5 * noise();  // a silent right channel now and then
        pairB[0][n] = 0.3 * noise();
        pairB[1][n] = noise();
      }
      for (int k = 0; k < 2; ++k) {
        aloneA[k] = pairA[k];
        aloneB[k] = pairB[k];
      }
      double* a[2] = {pairA[0].data(), c.oneBuffer ? pairA[0].data() : pairA[1].data()};
      double* bChannels[2] = {pairB[0].data(), pairB[1].data()};
      double* const* second = c.secondPairApart ? bChannels : a;
      double* aA[2] = {aloneA[0].data(), c.oneBuffer ? aloneA[0].data() : aloneA[1].data()};
      double* aB[2] = {aloneB[0].data(), aloneB[1].data()};
      double* const* secondAlone = c.secondPairApart ? aB : aA;
      Dsp::FilterTogether<Dsp::DirectFormI>({{&a1, a}, {&a2, a}, {&b, second}}, frames);
      a1Alone.FilterInPlace(frames, aA);
      a2Alone.FilterInPlace(frames, aA);
      bAlone.FilterInPlace(frames, secondAlone);
      for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(std::memcmp(pairA[k].data(), aloneA[k].data(), frames * sizeof(double)), 0)
            << "order " << c.firstOrder << " block " << block << " channel " << k;
        ASSERT_EQ(std::memcmp(pairB[k].data(), aloneB[k].data(), frames * sizeof(double)), 0)
            << "order " << c.firstOrder << " block " << block << " channel " << k;
      }
      ASSERT_EQ(a1.GetRemainingTransition(), a1Alone.GetRemainingTransition());
    }
  }
}
