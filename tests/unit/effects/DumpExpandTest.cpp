/*
 * Checks DumpExpand, a stereo sweep whose single value in [0, 1] sets a low-pass cutoff over its
 * lower half and a high-pass cutoff over its upper half, with both open at 0.5. Each test builds
 * fresh units, sets a rate and a value, and then does one of two things: it compares stored
 * cutoffs and design parameters with expected numbers, or it measures sine gain in dB at probe
 * tones. Further tests require that a long block matches the same input given in pieces. They also
 * require that ProcessSideBySide gives two units exactly the bits each would give alone, and that
 * BlendBlock matches per-sample Blend bit for bit under both lane settings.
 */
#include "effects/DumpExpand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <vector>

#include "base/StereoBuffer.h"
#include "tests/support/LaneSwitch.h"
#include "tests/unit/effects/SineProbe.h"

namespace {

using Quarnholt::DumpExpand;

// Each half of the value range spans the whole 10·2204^x sweep. So a quarter of the way into
// either half (0.25 for the low-pass, 0.75 for the high-pass) lands on x = 0.5 and this frequency.
const double kMidHz = 10.0 * std::sqrt(2204.0);  // control 0.5: 469.5 Hz

// Raw values are clamped before use: 1.4 becomes 1, and -0.2 and NaN become 0. Value reports the
// clamped number exactly. At 44.1 kHz and below the cutoffs are held to 20 to 21000 Hz, so value
// 0.5 gives 21000 and 20 instead of the 22040 and 10 seen at 96 kHz.
TEST(DumpExpand, ValueSplitsIntoLowPassAndHighPassCutoffs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double rate;
    double v;
    double value;
    double lowPassHz;
    double highPassHz;
  };
  const Case cases[] = {
      // Up to 44.1 kHz both cutoffs stay within 20 to 21000 Hz.
      {44100.0, 0.5, 0.5, 21000.0, 20.0},
      {44100.0, 0.25, 0.25, kMidHz, 20.0},
      {44100.0, 0.75, 0.75, 21000.0, kMidHz},
      {44100.0, 0.0, 0.0, 20.0, 20.0},
      {44100.0, 1.0, 1.0, 21000.0, 21000.0},
      {44100.0, 1.4, 1.0, 21000.0, 21000.0},
      {44100.0, -0.2, 0.0, 20.0, 20.0},
      {44100.0, nan, 0.0, 20.0, 20.0},
      {22050.0, 0.5, 0.5, 21000.0, 20.0},
      // Above it the full range of the frequency mapping is used.
      {96000.0, 0.5, 0.5, 22040.0, 10.0},
      {96000.0, 0.0, 0.0, 10.0, 10.0},
      {96000.0, 0.75, 0.75, 22040.0, kMidHz},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rate " << c.rate << " v " << c.v);
    // A fresh unit for each row, so no earlier value or glide carries into the check.
    DumpExpand sweep;
    sweep.SetSampleRate(c.rate);
    sweep.SetValue(c.v);
    EXPECT_EQ(sweep.Value(), c.value);
    EXPECT_NEAR(sweep.LowPassHz(), c.lowPassHz, 1e-9 * c.lowPassHz);
    EXPECT_NEAR(sweep.HighPassHz(), c.highPassHz, 1e-9 * c.highPassHz);
    // The frequency is looked up by id rather than by index, and the design's stored frequency
    // must equal LowPassHz exactly, not merely be near it.
    const int lp = sweep.LowPass().FindParamIndex(Dsp::kIdFrequency);
    EXPECT_EQ(sweep.LowPass().GetParam(lp), sweep.LowPassHz());
  }
}

// With no setter called the value is 0.5 and both cutoffs sit at the 44.1 kHz limits, so a default
// unit passes the whole band. Both designs are order 2 with a 512-sample glide.
TEST(DumpExpand, StartsOpenWithOrderTwoDesigns) {
  DumpExpand sweep;
  EXPECT_EQ(sweep.Value(), 0.5);
  EXPECT_EQ(sweep.LowPassHz(), 21000.0);
  EXPECT_EQ(sweep.HighPassHz(), 20.0);
  for (const Dsp::Filter* d : {&sweep.LowPass(), &sweep.HighPass()}) {
    EXPECT_EQ(d->GetParam(d->FindParamIndex(Dsp::kIdOrder)), 2.0);
    EXPECT_EQ(d->GetTransitionLength(), 512);
  }
}

// A probe passes above -1 dB and is blocked below -20 dB at 44.1 kHz. At either end a 1000 Hz tone
// is cut: value 0 puts the low-pass at 20 Hz, and value 1 puts the high-pass at 21000 Hz.
TEST(DumpExpand, LowPassClosesBelowTheCentreAndHighPassOpensAboveIt) {
  struct Probe {
    double hz;
    bool passes;
  };
  struct Case {
    double v;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {0.5, {{30.0, true}, {1000.0, true}, {15000.0, true}}},
      {0.25, {{100.0, true}, {10000.0, false}}},
      {0.75, {{30.0, false}, {10000.0, true}}},
      {0.0, {{1000.0, false}}},
      {1.0, {{1000.0, false}}},
  };
  for (const Case& c : cases) {
    for (const Probe& p : c.probes) {
      SCOPED_TRACE(testing::Message() << "v " << c.v << " at " << p.hz);
      DumpExpand sweep;
      sweep.SetSampleRate(44100.0);
      sweep.SetValue(c.v);
      const double db = ToDb(SineGain(sweep, p.hz, 44100.0));
      if (p.passes)
        EXPECT_GT(db, -1.0);
      else
        EXPECT_LT(db, -20.0);
    }
  }
}

TEST(DumpExpand, BadRatesAreIgnoredAndLongBlocksWorkedInPieces) {
  DumpExpand sweep;
  // Zero and negative rates are ignored. That leaves 48000 both in the unit and in parameter 0 of
  // each design, which holds the sample rate.
  sweep.SetSampleRate(48000.0);
  sweep.SetSampleRate(0.0);
  sweep.SetSampleRate(-5.0);
  EXPECT_EQ(sweep.SampleRate(), 48000.0);
  EXPECT_EQ(sweep.LowPass().GetParam(0), 48000.0);
  EXPECT_EQ(sweep.HighPass().GetParam(0), 48000.0);

  DumpExpand whole;
  DumpExpand pieces;
  whole.SetValue(0.3);
  pieces.SetValue(0.3);
  // 3000 frames in one call must match three 1000-frame calls to 1e-12. So the unit works past its
  // scratch in chunks and carries filter state across them.
  constexpr int kFrames = 3000;  // the scratch pair holds 1024
  std::vector<double> in(kFrames);
  // A fast sine plus a slow one, so value 0.3, in the low-pass half, audibly changes the signal.
  for (int i = 0; i < kFrames; ++i) in[i] = std::sin(0.3 * i) + 0.2 * std::sin(0.01 * i);
  StereoBuffer a;
  a.Grow(kFrames);
  std::copy(in.begin(), in.end(), a.left);
  std::copy(in.begin(), in.end(), a.right);
  whole.Process(a, kFrames);
  StereoBuffer b;
  b.Grow(1000);
  for (int start = 0; start < kFrames; start += 1000) {
    std::copy(in.begin() + start, in.begin() + start + 1000, b.left);
    std::copy(in.begin() + start, in.begin() + start + 1000, b.right);
    pieces.Process(b, 1000);
    for (int i = 0; i < 1000; ++i) {
      ASSERT_NEAR(a.left[start + i], b.left[i], 1e-12) << start + i;
      ASSERT_NEAR(a.right[start + i], b.right[i], 1e-12) << start + i;
    }
  }
  EXPECT_GT(std::fabs(a.left[kFrames - 1] - in[kFrames - 1]), 1e-3);  // filtered to the end

  // After ResetFilters, silence must come out as exact zeros: nothing of the 3000 earlier frames
  // rings on.
  whole.ResetFilters();
  std::fill(a.left, a.left + 64, 0.0);
  std::fill(a.right, a.right + 64, 0.0);
  whole.Process(a, 64);
  EXPECT_TRUE(std::all_of(a.left, a.left + 64, [](double x) { return x == 0.0; }));
}

}  // namespace

// Two units side by side (their sections in one loop) must give each unit's own bits: steady,
// with a glide, with one unit fading out and back in, a silent block and a block longer than
// the scratch pair.
TEST(DumpExpand, SideBySideGivesEachUnitsOwnBits) {
  // a and b run through ProcessSideBySide. aAlone and bAlone get the same settings and input
  // through plain Process and serve as references.
  DumpExpand a, b, aAlone, bAlone;
  for (DumpExpand* u : {&a, &b, &aAlone, &bAlone}) {
    u->SetSampleRate(44100.0);
    u->SetBlockSize(512);
    u->ResetFilters();
  }
  for (DumpExpand* u : {&a, &aAlone}) u->SetValue(0.3);
  for (DumpExpand* u : {&b, &bAlone}) u->SetValue(0.8);
  for (int block = 0; block < 16; ++block) {
    // Moving from 0.3 to 0.6 crosses the centre, so one change makes the low-pass glide open and
    // the high-pass begin to rise.
    if (block == 5)
      for (DumpExpand* u : {&a, &aAlone}) u->SetValue(0.6);  // a glide
    if (block == 8)
      for (DumpExpand* u : {&b, &bAlone}) u->SetBypassed(true);
    if (block == 9)
      for (DumpExpand* u : {&b, &bAlone}) u->SetBypassed(false);
    // Block 12 has 700 frames, more than the 512 given to SetBlockSize.
    const int frames = block == 12 ? 700 : 512;
    StereoBuffer ioA, ioB, expectA, expectB;
    for (StereoBuffer* io : {&ioA, &ioB, &expectA, &expectB}) io->Grow(frames);
    for (int i = 0; i < frames; ++i) {
      // a's phase runs on across blocks through 512·block. b restarts its sines each block and is
      // silent in block 3.
      ioA.left[i] = expectA.left[i] = std::sin(0.05 * (i + 512 * block));
      ioA.right[i] = expectA.right[i] = 0.5 * std::cos(0.011 * (i + 512 * block));
      ioB.left[i] = expectB.left[i] = block == 3 ? 0.0 : 0.7 * std::sin(0.3 * i);
      ioB.right[i] = expectB.right[i] = block == 3 ? 0.0 : -0.2 * std::sin(0.07 * i);
    }
    DumpExpand::ProcessSideBySide(a, ioA, b, ioB, frames);
    aAlone.Process(expectA, frames);
    bAlone.Process(expectB, frames);
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    for (int i = 0; i < frames; ++i) {
      ASSERT_EQ(bits(ioA.left[i]), bits(expectA.left[i])) << block;
      ASSERT_EQ(bits(ioA.right[i]), bits(expectA.right[i])) << block;
      ASSERT_EQ(bits(ioB.left[i]), bits(expectB.left[i])) << block;
      ASSERT_EQ(bits(ioB.right[i]), bits(expectB.right[i])) << block;
    }
  }
}

// The block blend works several samples at a time (two or four lanes, the rest one by one); each
// sample must get Blend's bits, for zeros of either sign, infinities and NaN too, at the ends of
// the mix and between them, for block lengths around the lane widths.
TEST(DumpExpand, BlockBlendGivesBlendsBitsInBothWidths) {
  // Eleven inputs and wet values pair signed zeros, infinities, NaN and a tiny 1e-300 with
  // ordinary numbers. Entries at or past frames must keep their input bits untouched.
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> in = {0.5, -0.0, 0.0, inf, -0.25, nan, 1e-300, -0.75, 0.125, 2.0, -inf};
  const std::vector<double> wet = {-0.0, -0.0, 0.3, 0.1, -inf, 0.2, -0.0, 0.0, nan, -1.5, 0.4};
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  for (bool plainLanes : {true, false}) {
    // The switch lives for one pass of the plainLanes loop, so its setting holds for every mix and
    // length tested in that pass.
    const test_support::LaneSwitch laneSwitch(plainLanes);
    for (double mix : {1.0, 0.0, 0.37}) {
      // A length of 0 must change nothing, and 11 covers two full steps of four plus a remainder
      // of three.
      for (int frames : {0, 1, 3, 4, 5, 11}) {
        std::vector<double> io = in;
        DumpExpand::BlendBlock(io.data(), wet.data(), mix, frames);
        for (int i = 0; i < 11; ++i) {
          const double expect = i < frames ? Quarnholt::AudioProcessingUnit::Blend(in[i], wet[i], mix) : in[i];
          ASSERT_EQ(bits(io[i]), bits(expect)) << "mix " << mix << " frames " << frames << " sample " << i;
        }
      }
    }
  }
}
