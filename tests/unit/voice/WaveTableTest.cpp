/*
 * Checks the 4096-point FFT against a direct transform, then the wave-table set and oscillator. A
 * 4096-sample cycle is turned into band-limited tables, one per octave of playback increment, each
 * keeping half the harmonics of the one before. The tests measure those tables with an independent
 * DFT and check their common scale and which table each increment picks. They also cover flat,
 * cleared and rebuilt sets. The oscillator tests check that Read returns the linearly interpolated
 * sample of the table chosen for the increment, then advances the phase, and that broken phases or
 * increments keep the phase in [0, 1).
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include "voice/WaveTableOscillator.h"
#include "voice/WaveTableSet.h"

namespace {

// Table length used throughout; every table in a set has this many samples.
constexpr int kN = 4096;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

std::vector<double> SineCycle(double amplitude = 1.0) {
  std::vector<double> w(kN);
  for (int i = 0; i < kN; ++i) w[i] = amplitude * std::sin(kTwoPi * i / kN);
  return w;
}

// A naive sawtooth: its spectrum reaches the top bin.
std::vector<double> SawCycle(double amplitude = 1.0) {
  std::vector<double> w(kN);
  for (int i = 0; i < kN; ++i) w[i] = amplitude * (2.0 * i / kN - 1.0);
  return w;
}

// Independent reference: magnitudes of bins 0..2048 of a real 4096-sample table.
std::vector<double> DftMagnitudes(const double* x) {
  std::vector<double> c(kN), s(kN);
  // Sines and cosines of one cycle, looked up with (k * n) % kN so each angle is reduced before
  // use. k * n reaches 2048 * 4095 = 8386560, well inside int.
  for (int n = 0; n < kN; ++n) {
    c[n] = std::cos(kTwoPi * n / kN);
    s[n] = std::sin(kTwoPi * n / kN);
  }
  std::vector<double> mag(kN / 2 + 1);
  for (int k = 0; k <= kN / 2; ++k) {
    double re = 0.0, im = 0.0;
    for (int n = 0; n < kN; ++n) {
      const int p = (k * n) % kN;
      re += x[n] * c[p];
      im -= x[n] * s[p];
    }
    // Only the magnitude is kept; the tests compare no phases.
    mag[k] = std::hypot(re, im);
  }
  return mag;
}

double PeakOf(const double* x, int n) {
  double m = 0.0;
  for (int i = 0; i < n; ++i) m = std::max(m, std::fabs(x[i]));
  return m;
}

}  // namespace

// The input is complex on purpose, so the imaginary part is fed in as well as read out. The bins
// checked include 0, both neighbours of the middle bin 2048, and the last bin 4095.
TEST(Fft4096, MatchesADirectTransform) {
  std::vector<double> re(kN), im(kN);
  for (int n = 0; n < kN; ++n) {
    re[n] = std::sin(0.37 * n) + 0.25 * std::cos(0.011 * n * n);
    im[n] = std::cos(1.3 * n) * 0.5;
  }
  // Copies are kept because Fft4096 transforms re and im in place.
  const std::vector<double> re0 = re, im0 = im;
  Fft4096(re.data(), im.data());
  for (int k : {0, 1, 7, 100, 2047, 2048, 2049, 4095}) {
    std::complex<double> sum = 0.0;
    // Reducing k * n modulo 4096 before forming the angle keeps the reference exact at high bins.
    for (int n = 0; n < kN; ++n) {
      sum += std::complex<double>(re0[n], im0[n]) *
             std::polar(1.0, -kTwoPi * static_cast<double>((static_cast<long>(k) * n) % kN) / kN);
    }
    EXPECT_NEAR(re[k], sum.real(), 1e-8) << "bin " << k;
    EXPECT_NEAR(im[k], sum.imag(), 1e-8) << "bin " << k;
  }
}

TEST(WaveTableSet, SineGivesOneTableForEveryIncrement) {
  WaveTableSet set;
  set.BuildFromWave(SineCycle().data());
  ASSERT_EQ(set.Count(), 1);
  const WaveTableSet::Table& t = set.TableAt(0);
  EXPECT_EQ(t.length, 4096u);
  EXPECT_DOUBLE_EQ(t.topFrequency, 2.0 / 3.0);
  // The stored cycle runs one sample ahead of the input, scaled to the peak 0.999.
  for (int i : {0, 1, 1023, 2047, 4095}) {
    EXPECT_NEAR(t.samples[i], 0.999 * std::sin(kTwoPi * (i + 1) / kN), 1e-12) << i;
  }
  // With only one table, TableFor must return 0 for every increment, even 0.9 and 3.0.
  for (double inc : {0.0, 0.01, 0.5, 0.9, 3.0}) EXPECT_EQ(set.TableFor(inc), 0) << inc;
}

TEST(WaveTableSet, FullSpectrumGivesElevenOctaveTablesEachBandLimited) {
  WaveTableSet set;
  set.BuildFromWave(SawCycle().data());
  ASSERT_EQ(set.Count(), 11);
  // Table k keeps harmonics up to 2^(11 - k) - 1, halving with each octave down to the fundamental
  // alone.
  const int harmonics[11] = {2047, 1023, 511, 255, 127, 63, 31, 15, 7, 3, 1};
  std::vector<double> fundamental(11);
  for (int k = 0; k < 11; ++k) {
    const WaveTableSet::Table& t = set.TableAt(k);
    // topFrequency times the number of harmonics kept is about 2/3. For example, table 10 has 2/3
    // * 1024 / 2047 ≈ 0.3335 with one harmonic.
    EXPECT_NEAR(t.topFrequency, 2.0 / 3.0 / 2047.0 * std::ldexp(1.0, k), 1e-15) << k;
    const std::vector<double> mag = DftMagnitudes(t.samples.get());
    const int h = harmonics[k];
    // The top kept harmonic must still be present, while everything above it and the DC bin must
    // be at least seven orders below the fundamental.
    EXPECT_GT(mag[h], 1e-4 * mag[1]) << "table " << k << " keeps harmonic " << h;
    double above = 0.0;
    for (int b = h + 1; b <= kN / 2; ++b) above = std::max(above, mag[b]);
    EXPECT_LT(above, 1e-7 * mag[1]) << "table " << k << " above harmonic " << h;
    EXPECT_LT(mag[0], 1e-7 * mag[1]) << "table " << k << " has no offset";
    fundamental[k] = mag[1];
  }
  // One scale for all octaves: the fundamental is equally strong in every table.
  for (int k = 1; k < 11; ++k) EXPECT_NEAR(fundamental[k], fundamental[0], 1e-9 * fundamental[0]);
  EXPECT_NEAR(PeakOf(set.TableAt(0).samples.get(), kN), 0.999, 1e-12);

  // A high note picks a table whose harmonics all stay below Nyquist; at any note the highest
  // harmonic stays below 2/3 of the sample rate, so anything folded lands above a third of it.
  struct Note {
    double hz;
    int table;
  };
  // Each expected table is the first whose topFrequency reaches the increment. For example, 55 Hz
  // gives 55 / 44100 ≈ 0.00125, above table 1's 0.00065 and below table 2's 0.0013.
  for (const Note& n : {Note{8000.0, 10}, Note{5000.0, 9}, Note{55.0, 2}, Note{20.0, 1},
                       Note{10.0, 0}}) {
    const double inc = n.hz / 44100.0;
    const int k = set.TableFor(inc);
    EXPECT_EQ(k, n.table) << n.hz << " Hz";
    // Only the high notes are checked against Nyquist. 5000 Hz is an increment of 0.113, and table
    // 9's three harmonics reach 0.34.
    if (n.hz >= 5000.0) {
      EXPECT_LT(harmonics[k] * inc, 0.5) << n.hz << " Hz";
    }
  }
  // A sweep from 1e-4 to 0.3 in 1 % steps, about 800 increments.
  for (double inc = 1e-4; inc < 0.3; inc *= 1.01) {
    const int k = set.TableFor(inc);
    EXPECT_LT(harmonics[k] * inc, 2.0 / 3.0) << inc;
  }
}

// Every 97th sample of every table must agree, whatever the input amplitude.
TEST(WaveTableSet, LevelDoesNotDependOnTheInputLevel) {
  WaveTableSet loud, quiet;
  loud.BuildFromWave(SawCycle(1.0).data());
  quiet.BuildFromWave(SawCycle(0.05).data());
  ASSERT_EQ(quiet.Count(), loud.Count());
  for (int k = 0; k < loud.Count(); ++k) {
    for (int i = 0; i < kN; i += 97) {
      EXPECT_NEAR(quiet.TableAt(k).samples[i], loud.TableAt(k).samples[i], 1e-9);
    }
  }
}

// A zero cycle and a constant one have no harmonics, and no table may be built from either.
TEST(WaveTableSet, SilentOrConstantCycleLeavesTheSetEmptyAndTheOscillatorSilent) {
  for (double level : {0.0, 0.7}) {
    const std::vector<double> flat(kN, level);
    WaveTableSet set;
    set.BuildFromWave(flat.data());
    EXPECT_EQ(set.Count(), 0) << level;
    WaveTableOscillator osc;
    osc.SetWaveTableSet(&set);
    osc.SetIncrement(0.25);
    EXPECT_EQ(osc.Read(), 0.0);
    EXPECT_DOUBLE_EQ(osc.Phase(), 0.25) << "the phase keeps running";
  }
}

TEST(WaveTableSet, ClearThenRebuildReplacesTheTables) {
  WaveTableSet set;
  set.BuildFromWave(SawCycle().data());
  set.Clear();
  EXPECT_EQ(set.Count(), 0);
  // After Clear, TableAt(0) still answers, but with a null sample pointer.
  EXPECT_EQ(set.TableAt(0).samples, nullptr);
  set.BuildFromWave(SineCycle().data());
  EXPECT_EQ(set.Count(), 1);
}

class WaveTableOscillatorTest : public ::testing::Test {
 protected:
  // Every oscillator test reads the sawtooth's eleven tables.
  void SetUp() override { set.BuildFromWave(SawCycle().data()); }
  WaveTableSet set;
};

TEST_F(WaveTableOscillatorTest, ReadsTheChosenTableWithLinearInterpolation) {
  struct Case {
    double phase;
    double increment;
  };
  // 4095.5 / 4096 lies between the last sample and sample 0, so the expected value wraps to the
  // start. The case 0.7 plus 0.9 checks that the phase wraps to 0.6.
  for (const Case& c : {Case{0.0, 0.001}, Case{0.3, 0.001}, Case{0.123456, 0.05},
                        Case{4095.5 / 4096.0, 0.001}, Case{0.7, 0.9}}) {
    WaveTableOscillator osc;
    osc.SetWaveTableSet(&set);
    osc.SetPhase(c.phase);
    osc.SetIncrement(c.increment);
    const WaveTableSet::Table& t = set.TableAt(set.TableFor(c.increment));
    // Expected value by hand: x is the table position and i its whole part, and the result blends
    // samples i and i + 1 by the fraction.
    const double x = 4096.0 * c.phase;
    const int i = static_cast<int>(x);
    const double a = t.samples[i];
    const double b = t.samples[(i + 1) % kN];
    EXPECT_NEAR(osc.Read(), a + (b - a) * (x - i), 1e-12) << c.phase << " " << c.increment;
    EXPECT_NEAR(osc.Phase(), std::fmod(c.phase + c.increment, 1.0), 1e-15);
  }
}

TEST_F(WaveTableOscillatorTest, IncrementsAboveTheLastTableStillSound) {
  WaveTableOscillator osc;
  osc.SetWaveTableSet(&set);
  // 0.45 lies above table 10's topFrequency of about 0.3335, yet the oscillator must still sound.
  osc.SetIncrement(0.45);
  double peak = 0.0;
  for (int n = 0; n < 64; ++n) peak = std::max(peak, std::fabs(osc.Read()));
  EXPECT_GT(peak, 0.1);
}

TEST_F(WaveTableOscillatorTest, PhasesThatRoundToOneOrAreBrokenReadIndexZero) {
  const double first = set.TableAt(0).samples[0];
  // 1 - 1e-18 rounds to 1.0 in double, and -1e-18 equals 1.0 once wrapped. Each of these, like NaN
  // and infinity, must end at phase 0 and read sample 0.
  const double tiny = -1e-18;
  for (double phase : {1.0, tiny + 1.0, tiny, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
    WaveTableOscillator osc;
    osc.SetWaveTableSet(&set);
    osc.SetIncrement(0.0);
    osc.SetPhase(phase);
    EXPECT_EQ(osc.Phase(), 0.0) << phase;
    EXPECT_EQ(osc.Read(), first) << phase;
  }
  // The last representable phase below 1 interpolates towards index 0, never past the table.
  WaveTableOscillator osc;
  osc.SetWaveTableSet(&set);
  osc.SetPhase(std::nextafter(1.0, 0.0));
  const double v = osc.Read();
  // The tolerance is the step between the last and the first sample, the furthest interpolation
  // towards index 0 can stray.
  EXPECT_NEAR(v, first, std::fabs(first - set.TableAt(0).samples[kN - 1]) + 1e-12);
}

TEST_F(WaveTableOscillatorTest, BrokenIncrementsKeepThePhaseInRange) {
  // A negative increment, one larger than a whole cycle, and NaN; four reads of each must stay
  // finite with the phase in [0, 1).
  for (double inc : {-0.3, 2.75, std::numeric_limits<double>::quiet_NaN()}) {
    WaveTableOscillator osc;
    osc.SetWaveTableSet(&set);
    osc.SetPhase(0.5);
    osc.SetIncrement(inc);
    for (int n = 0; n < 4; ++n) {
      EXPECT_TRUE(std::isfinite(osc.Read())) << inc;
      EXPECT_GE(osc.Phase(), 0.0) << inc;
      EXPECT_LT(osc.Phase(), 1.0) << inc;
    }
  }
}

TEST(WaveTableOscillator, WithoutASetIsSilentButAdvances) {
  WaveTableOscillator osc;
  // Defaults: 44100 Hz and a zero increment.
  EXPECT_EQ(osc.SampleRate(), 44100.0);
  EXPECT_EQ(osc.Increment(), 0.0);
  osc.SetIncrement(0.4);
  EXPECT_EQ(osc.Read(), 0.0);
  EXPECT_EQ(osc.Read(), 0.0);
  // The phase advances by 0.4 per read even without a set: 0.8 after two reads, then 1.2 wraps to
  // 0.2. The last check uses a tolerance for the rounding of the sum.
  EXPECT_DOUBLE_EQ(osc.Phase(), 0.8);
  EXPECT_EQ(osc.Read(), 0.0);
  EXPECT_NEAR(osc.Phase(), 0.2, 1e-15);
}
