#include "effects/TempoDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

// Countdown of nothrow array allocations until one fails: -1 never fails, 0 fails the next.
int g_nothrowArrayFailCountdown = -1;

}  // namespace

// Lets the tests make a nothrow array allocation fail on purpose; otherwise it allocates as the
// default one does, so the default delete[] frees it.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (g_nothrowArrayFailCountdown >= 0 && g_nothrowArrayFailCountdown-- == 0) return nullptr;
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}

namespace {

using Quarnholt::QhFilterPaulKellett;
using Quarnholt::TempoDelay;

// Runs the delay over an impulse of height 1 at frame 0 (left and right), frames long, block by
// block, and returns the output of both channels.
struct Output {
  std::vector<double> left, right;
};
Output Impulse(TempoDelay& d, int frames, int block = 512) {
  Output r{std::vector<double>(frames, 0.0), std::vector<double>(frames, 0.0)};
  r.left[0] = r.right[0] = 1.0;
  for (int start = 0; start < frames; start += block)
    d.ProcessBlock(r.left.data() + start, r.right.data() + start, std::min(block, frames - start));
  return r;
}

// The first output of the damping filter for a unit impulse: four one-pole stages of cutoff f.
double FirstDampedSample(double f) { return f * f * f * f; }

TEST(TempoDelay, Construction) {
  TempoDelay d;
  EXPECT_EQ(d.Capacity(), 1024);
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(d.LeftLine()[i] + d.RightLine()[i], 0.0);
  EXPECT_EQ(d.BeatLength(), 0.5);
  EXPECT_EQ(d.LastTempo(), 120.0);
  EXPECT_EQ(d.Feedback(), 0.5);
  EXPECT_EQ(d.Amount(), 0.0);
  EXPECT_EQ(d.LeftFactor(), 1.0);
  EXPECT_EQ(d.RightFactor(), 1.0);
  for (QhFilterPaulKellett* f : {&d.LeftDamping(), &d.RightDamping()}) {
    EXPECT_EQ(f->Mode(), QhFilterPaulKellett::kLowPass);
    EXPECT_EQ(f->CurvedCutoff(), 0.75);
    EXPECT_EQ(f->Resonance(), 0.0);
    EXPECT_EQ(f->Feedback(), 0.0);
  }
}

TEST(TempoDelay, SampleRateSizesTheLinesForFourSeconds) {
  struct Case {
    double rate;
    int capacity;
  };
  const Case cases[] = {{44100.0, 4 * 44100}, {48000.0, 4 * 48000}, {22050.5, 4 * 22050},
                        {0.0, 1},           {-48000.0, 1},        {std::nan(""), 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    TempoDelay d;
    d.SetSampleRate(c.rate);
    EXPECT_EQ(d.Capacity(), c.capacity);
    EXPECT_EQ(d.LeftLine()[c.capacity - 1], 0.0);
    EXPECT_EQ(d.RightLine()[0], 0.0);
    // Whatever the rate, a block runs inside the lines.
    d.SetAmount(1.0);
    Impulse(d, 64);
    EXPECT_LT(d.LeftPosition(), static_cast<std::uint64_t>(d.Capacity()));
  }
}

// A rate change after playing leaves empty lines with both positions at the start; lines that
// already have the size the rate asks for are kept (no reallocation), others are made anew.
TEST(TempoDelay, AnotherSampleRateLeavesEmptyLinesAtTheStart) {
  struct Case {
    double rate;
    bool kept;
  };
  for (const Case& c : {Case{1000.0, true}, Case{1000.9, true}, Case{2000.0, false}}) {
    SCOPED_TRACE(c.rate);
    TempoDelay d;
    d.SetSampleRate(1000.0);
    d.SetAmount(1.0);
    d.SetFeedback(0.9);
    Impulse(d, 1700);
    ASSERT_NE(d.LeftPosition(), 0u);
    const double* before = d.LeftLine();
    d.SetSampleRate(c.rate);
    EXPECT_EQ(d.LeftLine() == before, c.kept);
    EXPECT_EQ(d.LeftPosition(), 0u);
    EXPECT_EQ(d.RightPosition(), 0u);
    for (int i = 0; i < d.Capacity(); ++i) ASSERT_EQ(d.LeftLine()[i] + d.RightLine()[i], 0.0) << i;
    // The first echo of a new impulse is the one a fresh delay gives.
    TempoDelay fresh;
    fresh.SetSampleRate(c.rate);
    fresh.SetAmount(1.0);
    fresh.SetFeedback(0.9);
    const Output again = Impulse(d, 1200);
    const Output first = Impulse(fresh, 1200);
    EXPECT_EQ(again.left, first.left);
    EXPECT_EQ(again.right, first.right);
  }
}

// One beat at 60 BPM is 48000 samples at 48 kHz, well inside the four-second lines; the spread
// moves the two sides apart around it. The echo is the impulse through the damping filter.
TEST(TempoDelay, EchoArrivesOneBeatTimesTheFactorLater) {
  struct Case {
    double spread;
    std::uint64_t left, right;
  };
  const Case cases[] = {{0.5, 48000, 48000}, {1.0, 54000, 42000}, {0.0, 42000, 54000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spread);
    TempoDelay d;
    d.SetSampleRate(48000.0);
    d.RefreshBeatLength(60.0);
    ASSERT_EQ(d.BeatLength(), 1.0);
    d.SetSpread(c.spread);
    d.SetAmount(0.5);
    d.SetFeedback(0.0);
    const Output r = Impulse(d, 60000);
    EXPECT_EQ(d.LeftLength(), c.left);
    EXPECT_EQ(d.RightLength(), c.right);
    const double echo = 0.5 * FirstDampedSample(0.75);
    for (std::uint64_t i = 1; i < 60000; ++i) {
      ASSERT_EQ(r.left[i], i == c.left ? echo : 0.0) << i;
      ASSERT_EQ(r.right[i], i == c.right ? echo : 0.0) << i;
    }
  }
}

TEST(TempoDelay, SpreadFactors) {
  TempoDelay d;
  d.SetSpread(1.0);
  EXPECT_EQ(d.LeftFactor(), 1.125);
  EXPECT_EQ(d.RightFactor(), 0.875);
  d.SetSpread(0.5);
  EXPECT_EQ(d.LeftFactor(), 1.0);
  EXPECT_EQ(d.RightFactor(), 1.0);
}

// Damping sets both filters' cutoff (limited to 0.01..0.99 inside the filter), which scales the
// echo by the filter's first response sample.
TEST(TempoDelay, DampingFiltersTheEcho) {
  struct Case {
    double v, f;
  };
  for (const Case& c : {Case{0.5, 0.5}, Case{1.0, 0.99}, Case{0.0, 0.01}}) {
    SCOPED_TRACE(c.v);
    TempoDelay d;
    d.SetSampleRate(1000.0);
    d.SetDamping(c.v);
    for (QhFilterPaulKellett* f : {&d.LeftDamping(), &d.RightDamping()}) {
      EXPECT_EQ(f->CurvedCutoff(), c.v);
      EXPECT_EQ(f->Feedback(), 0.0);
    }
    d.SetAmount(1.0);
    const Output r = Impulse(d, 600);
    EXPECT_NEAR(r.left[500], FirstDampedSample(c.f), 1e-15);
    EXPECT_NEAR(r.right[500], FirstDampedSample(c.f), 1e-15);
  }
}

// The lines fill at amount 0 (the output is untouched) and the echo plays once the amount rises;
// the feedback sends it round again one beat later.
TEST(TempoDelay, LinesFillAtZeroAmountAndFeedBack) {
  TempoDelay d;
  d.SetSampleRate(1000.0);  // 500-sample beat at 120 BPM
  std::vector<double> l(400, 0.0), r(400, 0.0);
  l[0] = r[0] = 1.0;
  d.ProcessBlock(l.data(), r.data(), 400);
  EXPECT_EQ(l[0], 1.0);
  for (int i = 1; i < 400; ++i) ASSERT_EQ(l[i], 0.0);
  d.SetAmount(1.0);
  std::vector<double> l2(700, 0.0), r2(700, 0.0);
  d.ProcessBlock(l2.data(), r2.data(), 700);
  EXPECT_EQ(l2[100], FirstDampedSample(0.75));  // frame 500 of the run
  EXPECT_GT(l2[600], 0.0);                      // fed back (0.5) for a second round
  for (int i = 101; i < 600; ++i) ASSERT_EQ(l2[i], 0.0) << i;
}

TEST(TempoDelay, BeatLengthFollowsOnlyPositiveNewTempos) {
  TempoDelay d;
  d.RefreshBeatLength(90.0);
  EXPECT_DOUBLE_EQ(d.BeatLength(), 2.0 / 3.0);
  EXPECT_EQ(d.LastTempo(), 90.0);
  for (double none : {0.0, -120.0, std::nan("")}) {
    d.RefreshBeatLength(none);
    EXPECT_DOUBLE_EQ(d.BeatLength(), 2.0 / 3.0);
    EXPECT_EQ(d.LastTempo(), 90.0);
  }
  d.RefreshBeatLength(240.0);
  EXPECT_EQ(d.BeatLength(), 0.25);
}

// A beat longer than the lines plays at the full capacity; a line that shrinks between blocks
// brings its position back inside before the block runs.
TEST(TempoDelay, LengthsStayInsideTheLines) {
  TempoDelay d;
  d.SetSampleRate(1000.0);  // lines of 4000
  d.RefreshBeatLength(10.0);  // 6 s
  d.BeginBlock();
  EXPECT_EQ(d.LeftLength(), 4000u);

  d.RefreshBeatLength(60.0);  // 1000 samples
  std::vector<double> l(900, 0.0), r(900, 0.0);
  d.ProcessBlock(l.data(), r.data(), 900);
  ASSERT_EQ(d.LeftPosition(), 900u);
  d.RefreshBeatLength(240.0);  // 250 samples
  d.BeginBlock();
  EXPECT_EQ(d.LeftLength(), 250u);
  EXPECT_LT(d.LeftPosition(), 250u);
  EXPECT_LT(d.RightPosition(), 250u);

  d.RefreshBeatLength(100000.0);  // below one sample
  d.BeginBlock();
  EXPECT_EQ(d.LeftLength(), 1u);
  EXPECT_EQ(d.LeftPosition(), 0u);
}

TEST(TempoDelay, GrowLinesReallocatesOnlyForMore) {
  TempoDelay d;
  std::vector<double> l(100, 0.7), r(100, 0.7);
  d.ProcessBlock(l.data(), r.data(), 100);
  EXPECT_TRUE(d.GrowLines(512));
  EXPECT_EQ(d.Capacity(), 1024);
  EXPECT_EQ(d.LeftPosition(), 100u);
  EXPECT_TRUE(d.GrowLines(4096));
  EXPECT_EQ(d.Capacity(), 4096);
  EXPECT_EQ(d.LeftPosition(), 0u);
  EXPECT_EQ(d.LeftLine()[0], 0.0);

  d.ProcessBlock(l.data(), r.data(), 100);
  ASSERT_NE(d.LeftLine()[0], 0.0);
  d.ClearLines();
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(d.LeftLine()[i] + d.RightLine()[i], 0.0);
}

// When either line cannot be had, the old lines, capacity and positions stay in use.
TEST(TempoDelay, FailedAllocationKeepsTheOldLines) {
  for (int failing : {0, 1}) {
    SCOPED_TRACE(failing);
    TempoDelay d;
    std::vector<double> l(100, 0.7), r(100, 0.7);
    d.ProcessBlock(l.data(), r.data(), 100);
    const double* oldLeft = d.LeftLine();
    const double kept = oldLeft[0];

    g_nothrowArrayFailCountdown = failing;
    d.SetSampleRate(48000.0);
    g_nothrowArrayFailCountdown = failing;
    const bool grown = d.GrowLines(8192);
    g_nothrowArrayFailCountdown = -1;

    EXPECT_FALSE(grown);
    EXPECT_EQ(d.SampleRate(), 48000.0);
    EXPECT_EQ(d.Capacity(), 1024);
    EXPECT_EQ(d.LeftLine(), oldLeft);
    EXPECT_EQ(d.LeftLine()[0], kept);
    EXPECT_EQ(d.LeftPosition(), 100u);
    d.SetAmount(1.0);
    d.ProcessBlock(l.data(), r.data(), 100);  // still runs inside the old lines
    EXPECT_LT(d.LeftPosition(), 1024u);
  }
}

}  // namespace

namespace {

// The block path against ProcessFrame frame by frame, bitwise: outputs, both lines, positions
// and the damping filters' states. Lines short enough to wrap inside a block (down to one
// sample), unequal left and right lengths, silent stretches in one channel and in both (the
// filter's zero input keeps its state), signed zeros, a tempo change between blocks, damping
// filters with and without resonance, an infinite input (the states run away to NaN).
TEST(TempoDelay, BlockPathGivesTheFramePathsBits) {
  struct Case {
    double bpm;
    double spread;
    double damping;
    double resonance;
    bool infinity;
  };
  const Case cases[] = {{120.0, 0.5, 0.75, 0.0, false}, {2400.0, 0.9, 0.3, 0.0, false},
                        {6000.0, 0.1, 0.99, 0.0, true},  {1.0e6, 0.5, 0.05, 0.0, false},
                        {2400.0, 0.7, 0.6, 0.4, false},  {3000.0, 0.5, 0.9, 0.7, true}};
  for (const Case& c : cases) {
    TempoDelay block, frame;
    for (TempoDelay* d : {&block, &frame}) {
      d->SetSampleRate(1000.0);  // lines of 4000
      d->SetAmount(0.7);
      d->SetFeedback(0.8);
      d->SetDamping(c.damping);
      d->SetSpread(c.spread);
      d->RefreshBeatLength(c.bpm);
      d->LeftDamping().SetResonance(c.resonance);
      d->LeftDamping().RecomputeFeedback();
    }
    std::uint32_t seed = 7;
    const auto noise = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<double>(seed >> 8) / (1u << 23) - 1.0;
    };
    for (int b = 0; b < 12; ++b) {
      if (b == 6)
        for (TempoDelay* d : {&block, &frame}) d->RefreshBeatLength(c.bpm * 1.7);
      const int frames = 1 + 97 * b;
      std::vector<double> l(frames), r(frames);
      for (int i = 0; i < frames; ++i) {
        l[i] = (b % 4 == 1 || (i / 50) % 3 == 0) ? 0.0 : noise();
        r[i] = b % 4 == 1 ? (i % 2 == 0 ? -0.0 : 0.0) : noise();
      }
      if (c.infinity && b == 9) l[frames / 2] = std::numeric_limits<double>::infinity();
      std::vector<double> l2 = l, r2 = r;
      block.ProcessBlock(l.data(), r.data(), frames);
      frame.BeginBlock();
      for (int i = 0; i < frames; ++i) frame.ProcessFrame(l2[i], r2[i]);
      const std::size_t bytes = frames * sizeof(double);
      const std::size_t lineBytes = block.Capacity() * sizeof(double);
      ASSERT_EQ(std::memcmp(l.data(), l2.data(), bytes), 0) << c.bpm << " block " << b;
      ASSERT_EQ(std::memcmp(r.data(), r2.data(), bytes), 0) << c.bpm << " block " << b;
      ASSERT_EQ(std::memcmp(block.LeftLine(), frame.LeftLine(), lineBytes), 0) << c.bpm << " block " << b;
      ASSERT_EQ(std::memcmp(block.RightLine(), frame.RightLine(), lineBytes), 0) << c.bpm << " block " << b;
      ASSERT_EQ(block.LeftPosition(), frame.LeftPosition());
      ASSERT_EQ(block.RightPosition(), frame.RightPosition());
      // Same states: the next sample of each filter is the same.
      for (auto pick : {&TempoDelay::LeftDamping, &TempoDelay::RightDamping}) {
        QhFilterPaulKellett a = (block.*pick)(), z = (frame.*pick)();
        for (int k = 0; k < 4; ++k) {  // four stages: four samples reach every state
          const double probe = 0.125 + b + k;
          ASSERT_EQ(std::bit_cast<std::uint64_t>(a.ProcessSample(probe)),
                    std::bit_cast<std::uint64_t>(z.ProcessSample(probe)))
              << c.bpm << " block " << b;
        }
      }
    }
  }
}

}  // namespace
