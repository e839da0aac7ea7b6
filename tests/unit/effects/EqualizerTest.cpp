/*
 * Checks Equalizer, a three-band tone control. Bass and treble set the gains of a low and a high
 * shelf. Mid sets a band shelf; above 0.5 it adds a band-pass path, and below 0.5 it fades toward
 * a band-stop path. Make builds a reset unit at 44.1 kHz with given raw values, Signal makes a
 * repeatable noisy sine, and RunBlocks feeds that signal through in blocks and returns both
 * channels. The tests compare stored design parameters, measured gains at probe tones, and exact
 * linear relations between the outputs of differently set units fed the same input.
 */
#include "effects/Equalizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "base/StereoBuffer.h"
#include "tests/unit/effects/SineProbe.h"

namespace {

using Quarnholt::Equalizer;

double StoredById(const Dsp::Filter& design, int id) {
  return design.GetParam(design.FindParamIndex(id));
}

// An equaliser at 44.1 kHz with the given raw band values.
std::unique_ptr<Equalizer> Make(double bass, double mid, double treble) {
  auto eq = std::make_unique<Equalizer>();
  eq->SetSampleRate(44100.0);
  eq->SetBass(bass);
  eq->SetMid(mid);
  eq->SetTreble(treble);
  eq->ResetFilters();
  return eq;
}

// A linear congruential step. (state >> 8) % 2001 / 1000 - 1 gives noise in steps of 0.001 over
// [-1, 1], so every sample stays within ±0.6, and the seed shifts the start state.
std::vector<double> Signal(int n, int seed) {
  std::vector<double> s(n);
  unsigned state = 777u + static_cast<unsigned>(seed);
  for (int i = 0; i < n; ++i) {
    state = state * 1103515245u + 12345u;
    s[i] = 0.3 * std::sin(0.02 * i) + 0.3 * ((state >> 8) % 2001 / 1000.0 - 1.0);
  }
  return s;
}

// Both channels of the output, left then right.
std::vector<double> RunBlocks(Equalizer& eq, const std::vector<double>& in, int blockFrames) {
  // The right channel gets -0.5 times the input so the two channels differ. The last block takes
  // whatever is left: 3000 frames in blocks of 512 run five full blocks and one of 440. The output
  // holds left in [0, n) and right in [n, 2n).
  const int n = static_cast<int>(in.size());
  StereoBuffer io;
  io.Grow(blockFrames);
  std::vector<double> out(2 * n);
  for (int start = 0; start < n; start += blockFrames) {
    const int count = std::min(blockFrames, n - start);
    for (int i = 0; i < count; ++i) {
      io.left[i] = in[start + i];
      io.right[i] = -0.5 * in[start + i];
    }
    eq.Process(io, count);
    std::copy(io.left, io.left + count, out.begin() + start);
    std::copy(io.right, io.right + count, out.begin() + n + start);
  }
  return out;
}

// A new unit's designs already sit at the band settings: shelves at 400 and 4400 Hz, and the three
// mid designs centred at 2400 Hz with 4000 Hz bandwidth. All are order 2 with a 512-sample glide.
TEST(Equalizer, DesignsStartAtTheBandSettings) {
  Equalizer eq;
  EXPECT_EQ(StoredById(eq.LowShelf(), Dsp::kIdFrequency), 400.0);
  EXPECT_EQ(StoredById(eq.HighShelf(), Dsp::kIdFrequency), 4400.0);
  for (const Dsp::Filter* band : {&eq.BandShelf(), &eq.BandPass(), &eq.BandStop()}) {
    EXPECT_EQ(StoredById(*band, Dsp::kIdFrequency), 2400.0);
    EXPECT_EQ(StoredById(*band, Dsp::kIdBandwidthHz), 4000.0);
  }
  for (const Dsp::Filter* d :
       {&eq.LowShelf(), &eq.HighShelf(), &eq.BandShelf(), &eq.BandPass(), &eq.BandStop()}) {
    EXPECT_EQ(StoredById(*d, Dsp::kIdOrder), 2.0);
    EXPECT_EQ(d->GetTransitionLength(), 512);
    EXPECT_EQ(d->GetRemainingTransition(), 0);  // the set-up itself does not glide
  }
}

// Gain in dB is linear in the value, 48 dB per unit around 0.5, so 0.25 gives -12. The gains reach
// the designs too, while Bass still reports the raw value.
TEST(Equalizer, BandValuesMapToMinus24ToPlus24Decibels) {
  struct Case {
    double v;
    double db;
  };
  const Case cases[] = {{0.5, 0.0}, {0.0, -24.0}, {1.0, 24.0}, {0.25, -12.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    Equalizer eq;
    eq.SetBass(c.v);
    eq.SetMid(c.v);
    eq.SetTreble(c.v);
    EXPECT_DOUBLE_EQ(eq.BassGainDb(), c.db);
    EXPECT_DOUBLE_EQ(eq.MidGainDb(), c.db);
    EXPECT_DOUBLE_EQ(eq.TrebleGainDb(), c.db);
    EXPECT_DOUBLE_EQ(StoredById(eq.LowShelf(), Dsp::kIdGain), c.db);
    EXPECT_DOUBLE_EQ(StoredById(eq.BandShelf(), Dsp::kIdGain), c.db);
    EXPECT_DOUBLE_EQ(StoredById(eq.HighShelf(), Dsp::kIdGain), c.db);
    EXPECT_EQ(eq.Bass(), c.v);
  }
}

// 25 Hz lies far below the 400 Hz bass shelf and 19 kHz far above the 4400 Hz treble shelf. So
// each probe reads one shelf's gain to within 0.25 dB while the other shelf stays near 0 dB.
TEST(Equalizer, ShelvesSetTheGainOfTheirBand) {
  struct Case {
    double bass;
    double treble;
    double lowDb;   // expected at 25 Hz
    double highDb;  // expected at 19 kHz, near the shelf's full gain
  };
  const Case cases[] = {
      {0.5, 0.5, 0.0, 0.0}, {0.0, 0.5, -24.0, 0.0}, {1.0, 0.5, 24.0, 0.0},
      {0.5, 0.0, 0.0, -24.0}, {0.5, 1.0, 0.0, 24.0}, {0.75, 0.25, 12.0, -12.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bass " << c.bass << " treble " << c.treble);
    auto low = Make(c.bass, 0.5, c.treble);
    EXPECT_NEAR(ToDb(SineGain(*low, 25.0, 44100.0)), c.lowDb, 0.25);
    // A separate unit for the second probe, so it starts from the same fresh state as the first.
    auto high = Make(c.bass, 0.5, c.treble);
    EXPECT_NEAR(ToDb(SineGain(*high, 19000.0, 44100.0)), c.highDb, 0.25);
  }
}

TEST(Equalizer, MidAddsTheBandPassAboveItsCentreAndFadesToTheBandStopBelow) {
  // Equalisers fed the same signal share their filter paths sample for sample, so each output
  // can be checked against the paths that other settings expose: mid 0.5 gives the shelf path
  // S alone, mid 1 gives S + band-pass, mid 0 the band-stop path alone.
  const std::vector<double> in = Signal(3000, 1);
  const double bass = 0.3;
  const double treble = 0.8;
  const std::vector<double> shelf = RunBlocks(*Make(bass, 0.5, treble), in, 512);
  const std::vector<double> withBand = RunBlocks(*Make(bass, 1.0, treble), in, 512);
  const std::vector<double> stopped = RunBlocks(*Make(bass, 0.0, treble), in, 512);
  // 0.75 is a quarter of the way from 0.5 to 1, and 0.25 a quarter of the way to 0; hence the 0.25
  // weights below.
  const std::vector<double> up = RunBlocks(*Make(bass, 0.75, treble), in, 512);
  const std::vector<double> down = RunBlocks(*Make(bass, 0.25, treble), in, 512);
  for (size_t k = 0; k < in.size() * 2; ++k) {
    // The band-pass contribution alone, since mid 1 gives the shelf path plus the full band-pass.
    const double bandPassed = withBand[k] - shelf[k];
    ASSERT_NEAR(up[k], shelf[k] + 0.25 * bandPassed, 1e-12) << k;
    ASSERT_NEAR(down[k], 0.75 * shelf[k] + 0.25 * stopped[k], 1e-12) << k;
  }
  // The paths must differ, or the relations above would hold trivially.
  EXPECT_NE(shelf, stopped);
  EXPECT_NE(shelf, withBand);
}

TEST(Equalizer, MidAtZeroLeavesOutTheShelves) {
  // Bass at -24 dB: with mid 0.5 a 40 Hz tone is cut by the shelf, with mid 0 it passes the
  // band-stop untouched.
  auto shelved = Make(0.0, 0.5, 0.5);
  EXPECT_NEAR(ToDb(SineGain(*shelved, 40.0, 44100.0)), -24.0, 0.25);
  auto bandStopOnly = Make(0.0, 0.0, 0.5);
  EXPECT_NEAR(ToDb(SineGain(*bandStopOnly, 40.0, 44100.0)), 0.0, 0.25);
}

// Parameter 0 of each of the five designs holds the rate.
TEST(Equalizer, SampleRateReachesAllDesignsAndBadRatesAreIgnored) {
  Equalizer eq;
  eq.SetSampleRate(48000.0);
  for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) eq.SetSampleRate(bad);
  EXPECT_EQ(eq.SampleRate(), 48000.0);
  for (const Dsp::Filter* d :
       {&eq.LowShelf(), &eq.HighShelf(), &eq.BandShelf(), &eq.BandPass(), &eq.BandStop()})
    EXPECT_EQ(d->GetParam(0), 48000.0);
}

TEST(Equalizer, LongBlocksAreWorkedInPiecesAndResetClearsTheMemory) {
  const std::vector<double> in = Signal(3000, 2);
  auto whole = Make(0.2, 0.7, 0.9);
  auto pieces = Make(0.2, 0.7, 0.9);
  // One 3000-frame call against three calls of 1000 must agree to 1e-12. So the unit chunks long
  // blocks and keeps filter state between chunks.
  const std::vector<double> a = RunBlocks(*whole, in, 3000);  // scratch pairs hold 1024
  const std::vector<double> b = RunBlocks(*pieces, in, 1000);
  for (size_t k = 0; k < a.size(); ++k) ASSERT_NEAR(a[k], b[k], 1e-12) << k;

  // Growing the block size succeeds. After the reset, 64 zero frames must give 128 exact zeros
  // over both channels.
  EXPECT_TRUE(whole->SetBlockSize(4096));
  whole->ResetFilters();
  const std::vector<double> zeros(64, 0.0);
  EXPECT_EQ(RunBlocks(*whole, zeros, 64), std::vector<double>(128, 0.0));
}

}  // namespace
