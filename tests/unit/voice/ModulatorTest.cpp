/*
 * Tests the Modulator LFO and the FmModulator, plus the LfoWaveformName and TempoSyncFactor
 * helpers. The phase is in cycles, stays in [0, 1), and moves by Increment = RateHz / sample rate
 * per Tick, while the rate in Hz is the normalised rate times RateRangeHz. Each Tick returns the
 * shaped value of the phase it held before advancing, and Output repeats the latest value. The Run
 * tests compare bit patterns against Tick one frame at a time. That holds under both settings of
 * LaneSwitch, which applies to everything in its scope.
 */
#include "voice/FmModulator.h"
#include "voice/Modulator.h"
#include "voice/TempoSyncFactor.h"

#include <gtest/gtest.h>

#include "tests/support/LaneSwitch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>

namespace {

using Quarnholt::FmModulator;
using Quarnholt::Modulator;

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// An LFO at 1 Hz and 100 samples per second: 100 ticks per cycle.
Modulator SlowLfo() {
  Modulator lfo;
  lfo.SetSampleRate(100.0);
  return lfo;
}

TEST(Modulator, VoiceDefaultsAndSampleRate) {
  Modulator lfo;
  EXPECT_EQ(lfo.Depth(), 1.0);
  EXPECT_EQ(lfo.RateRangeHz(), 20.0);
  // The default rate is 0.05 × 20 Hz = 1 Hz; SetNormalisedRate(0.5) gives 0.5 × 20 = 10 Hz.
  EXPECT_DOUBLE_EQ(lfo.RateHz(), 1.0);
  EXPECT_DOUBLE_EQ(lfo.Increment(), 1.0 / 44100.0);
  lfo.SetSampleRate(48000.0);
  // Changing the sample rate keeps the rate in Hz and rescales only the increment.
  EXPECT_DOUBLE_EQ(lfo.RateHz(), 1.0);
  EXPECT_DOUBLE_EQ(lfo.Increment(), 1.0 / 48000.0);
  lfo.SetNormalisedRate(0.5);
  EXPECT_DOUBLE_EQ(lfo.RateHz(), 10.0);
  EXPECT_DOUBLE_EQ(lfo.Increment(), 10.0 / 48000.0);
}

struct PolarityCase {
  const char* name;
  int polarity;
  double scale;
  std::function<double(double)> expected;  // of sin(phase)
};

TEST(Modulator, SinePolarityAndScale) {
  const PolarityCase cases[] = {
      {"whole", Modulator::kPolarityWhole, 1.0, [](double s) { return s; }},
      {"positive part", Modulator::kPolarityPositive, 1.0, [](double s) { return s > 0 ? s : 0; }},
      {"negative part", Modulator::kPolarityNegative, 1.0, [](double s) { return s < 0 ? s : 0; }},
      {"magnitude", Modulator::kPolarityMagnitude, 1.0, [](double s) { return std::fabs(s); }},
      {"inverted", Modulator::kPolarityWhole, -1.0, [](double s) { return -s; }},
  };
  for (const PolarityCase& c : cases) {
    SCOPED_TRACE(c.name);
    Modulator lfo = SlowLfo();
    lfo.SetDepth(0.5);
    lfo.SetPolarity(c.polarity);
    lfo.SetScale(c.scale);
    for (int n = 0; n < 150; ++n) {
      // The first Tick gives sin(0), and n % 100 follows the wrap after 100 ticks. Depth 0.5 is
      // applied before the polarity cut, and scale −1 flips the result.
      const double expected = c.expected(0.5 * std::sin(kTwoPi * (n % 100) / 100.0));
      const double value = lfo.Tick();
      ASSERT_NEAR(value, expected, 1e-9) << n;
      ASSERT_EQ(lfo.Output(), value);
    }
  }
}

TEST(Modulator, TriangleShape) {
  Modulator lfo;
  lfo.SetSampleRate(8.0);  // 1 Hz: eight ticks per cycle
  lfo.SetShape(Modulator::kShapeTriangle);
  lfo.SetDepth(2.0);
  // Eight ticks per cycle: the value climbs one unit per tick to depth 2 at the quarter cycle,
  // then falls back through −2.
  const double expected[] = {0.0, 1.0, 2.0, 1.0, 0.0, -1.0, -2.0, -1.0, 0.0};
  for (double e : expected) EXPECT_NEAR(lfo.Tick(), e, 1e-12);
}

// Rate 0, depth 0 and bypass all stop the LFO: it reads 0 at once, also through Output(), which the
// voice reads for its tune modulation, and resumes from the phase it had.
TEST(Modulator, StoppedLfoOutputsZeroAndKeepsItsPhase) {
  const std::function<void(Modulator&, bool)> stops[] = {
      [](Modulator& m, bool stop) { m.SetNormalisedRate(stop ? 0.0 : 0.05); },
      [](Modulator& m, bool stop) { m.SetDepth(stop ? 0.0 : 1.0); },
      [](Modulator& m, bool stop) { m.SetBypassed(stop); },
  };
  int which = 0;
  for (const auto& stop : stops) {
    SCOPED_TRACE(which++);
    Modulator lfo = SlowLfo();
    // After 20 ticks at 100 per second the phase is 0.2, and the 20th tick returned sin(2π·0.19) ≈
    // 0.93.
    for (int n = 0; n < 20; ++n) lfo.Tick();
    ASSERT_GT(lfo.Output(), 0.5);
    const double phase = lfo.Phase();

    stop(lfo, true);
    EXPECT_EQ(lfo.Tick(), 0.0);
    EXPECT_EQ(lfo.Output(), 0.0);
    EXPECT_EQ(lfo.Tick(), 0.0);
    EXPECT_EQ(lfo.Phase(), phase);

    stop(lfo, false);
    // Restarting gives sin(2π·0.2), the phase held while stopped. For the rate lambda, 0.05
    // restores 1 Hz.
    EXPECT_NEAR(lfo.Tick(), std::sin(kTwoPi * 0.2), 1e-9);
  }
}

// Run gives Tick's numbers bit for bit, in either lane width: every shape and polarity, inverted,
// stopped, and increments of a cycle or more per frame (the general phase wrap); runs of odd
// lengths, so the lanes' last frames are single.
TEST(Modulator, RunGivesTheNumbersOfTicks) {
  struct Case {
    const char* what;
    int shape;
    int polarity;
    double scale;
    double depth;
    double rateHz;
    bool bypassed;
  };
  const Case cases[] = {
      {"sine", Modulator::kShapeSine, Modulator::kPolarityWhole, 1.0, 0.8, 3.7, false},
      {"positive part", Modulator::kShapeSine, Modulator::kPolarityPositive, 1.0, 1.0, 11.0, false},
      {"negative part", Modulator::kShapeSine, Modulator::kPolarityNegative, 1.0, 0.3, 0.5, false},
      {"magnitude, inverted", Modulator::kShapeSine, Modulator::kPolarityMagnitude, -1.0, 0.6, 7.0,
       false},
      {"inverted", Modulator::kShapeSine, Modulator::kPolarityWhole, -1.0, 1.0, 19.0, false},
      {"triangle", Modulator::kShapeTriangle, Modulator::kPolarityPositive, 1.0, 0.9, 5.0, false},
      {"over a cycle per frame", Modulator::kShapeSine, Modulator::kPolarityWhole, 1.0, 1.0,
       1.37 * 44100.0, false},
      {"depth 0", Modulator::kShapeSine, Modulator::kPolarityWhole, 1.0, 0.0, 3.0, false},
      {"bypassed", Modulator::kShapeSine, Modulator::kPolarityWhole, 1.0, 1.0, 3.0, true},
  };
  const int runs[] = {1, 5, 64, 3, 257, 2, 128, 31};
  for (bool plain : {false, true}) {
    const test_support::LaneSwitch laneSwitch(plain);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      Modulator lfos[2];
      for (Modulator& lfo : lfos) {
        lfo.SetSampleRate(44100.0);
        // The "over a cycle per frame" rate is 1.37 × 44100 ≈ 60417 Hz, well above the default 20
        // Hz range, so the range is raised to meet it.
        lfo.SetRateRangeHz(std::max(20.0, c.rateHz));
        lfo.SetRateHz(c.rateHz);
        lfo.SetShape(c.shape);
        lfo.SetPolarity(c.polarity);
        lfo.SetScale(c.scale);
        lfo.SetDepth(c.depth);
        lfo.SetBypassed(c.bypassed);
      }
      Modulator& ticked = lfos[0];
      Modulator& run = lfos[1];
      double out[257];
      // Each round covers 491 frames in runs of 1 to 257, so run boundaries land all over the
      // cycle; 40 rounds give 19640 frames per case.
      for (int round = 0; round < 40; ++round) {
        for (int frames : runs) {
          run.Run(out, frames);
          for (int j = 0; j < frames; ++j) {
            const double expected = ticked.Tick();
            ASSERT_EQ(std::bit_cast<std::uint64_t>(out[j]), std::bit_cast<std::uint64_t>(expected))
                << "round " << round << " run of " << frames << " frame " << j;
          }
          // Phase and output must also match after each run, so the next run starts from the same
          // state as the ticked LFO.
          ASSERT_EQ(std::bit_cast<std::uint64_t>(run.Phase()),
                    std::bit_cast<std::uint64_t>(ticked.Phase()));
          ASSERT_EQ(std::bit_cast<std::uint64_t>(run.Output()),
                    std::bit_cast<std::uint64_t>(ticked.Output()));
        }
      }
    }
  }
}

// Advance stands in for Ticks nobody listens to: same phase, no output; a stopped LFO keeps
// its phase there too.
TEST(Modulator, AdvanceMovesThePhaseLikeTicksWithoutOutput) {
  // With the default 20 Hz range these give 1, 7.4 and 20 Hz. The 1e-12 tolerance lets Advance's
  // phase differ by rounding from the sum of single ticks.
  for (double rate : {0.05, 0.37, 1.0}) {
    SCOPED_TRACE(rate);
    Modulator ticked;
    Modulator advanced;
    for (Modulator* m : {&ticked, &advanced}) m->SetNormalisedRate(rate);
    for (int block : {1, 128, 4096, 333, 4096, 4096}) {
      for (int n = 0; n < block; ++n) ticked.Tick();
      advanced.Advance(block);
      ASSERT_NEAR(advanced.Phase(), ticked.Phase(), 1e-12) << block;
      ASSERT_GE(advanced.Phase(), 0.0);
      ASSERT_LT(advanced.Phase(), 1.0);
      // The advanced LFO is never ticked, so Output stays 0.
      EXPECT_EQ(advanced.Output(), 0.0);
    }
    EXPECT_NEAR(advanced.Tick(), ticked.Tick(), 1e-10);
  }

  const std::function<void(Modulator&)> stops[] = {
      [](Modulator& m) { m.SetNormalisedRate(0.0); },
      [](Modulator& m) { m.SetDepth(0.0); },
      [](Modulator& m) { m.SetBypassed(true); },
  };
  for (const auto& stop : stops) {
    Modulator lfo = SlowLfo();
    for (int n = 0; n < 7; ++n) lfo.Tick();
    const double phase = lfo.Phase();
    stop(lfo);
    // A stopped LFO keeps its phase across Advance just as it does across Tick.
    lfo.Advance(50);
    EXPECT_EQ(lfo.Phase(), phase);
    EXPECT_EQ(lfo.Output(), 0.0);
  }
}

TEST(Modulator, SineOfCyclesMatchesTheLibrarySine) {
  double worst = 0.0;
  // The points run from 0 to 1 inclusive, 2^20 + 1 of them, and the worst absolute error must stay
  // below 1e-11.
  for (int k = 0; k <= 1 << 20; ++k) {
    const double cycles = k / static_cast<double>(1 << 20);
    worst = std::max(worst, std::fabs(Modulator::SineOfCycles(cycles) - std::sin(kTwoPi * cycles)));
  }
  EXPECT_LT(worst, 1e-11);
  struct Case {
    double cycles;
    double sine;
  };
  // Inputs outside [0, 1), such as 1.25, −0.25 and 7.5, are taken as whole cycles plus a fraction.
  for (const Case& c : {Case{0.0, 0.0}, Case{0.5, 0.0}, Case{0.25, 1.0}, Case{0.75, -1.0},
                        Case{std::nextafter(1.0, 0.0), 0.0}, Case{1.25, 1.0}, Case{-0.25, -1.0},
                        Case{7.5, 0.0}}) {
    EXPECT_NEAR(Modulator::SineOfCycles(c.cycles), c.sine, 1e-11) << c.cycles;
  }
  // Zero crossings are exact, not merely near 0.
  EXPECT_EQ(Modulator::SineOfCycles(0.0), 0.0);
  EXPECT_EQ(Modulator::SineOfCycles(0.5), 0.0);
}

TEST(Modulator, ResetStateClearsOutputAndPhase) {
  Modulator lfo = SlowLfo();
  for (int n = 0; n < 30; ++n) lfo.Tick();
  lfo.ResetState();
  EXPECT_EQ(lfo.Output(), 0.0);
  EXPECT_EQ(lfo.Phase(), 0.0);
  EXPECT_EQ(lfo.Tick(), 0.0);  // sin(0)
}

TEST(FmModulator, DefaultsAndFollowingANoteFrequency) {
  FmModulator fm;
  EXPECT_EQ(fm.RateRangeHz(), 10000.0);
  // The FM defaults give 0.1 × 10000 Hz = 1000 Hz. Setting 440 Hz gives a normalised rate of 440 /
  // 10000 = 0.044.
  EXPECT_DOUBLE_EQ(fm.NormalisedRate(), 0.1);
  EXPECT_DOUBLE_EQ(fm.RateHz(), 1000.0);
  EXPECT_EQ(fm.Depth(), 0.0);
  EXPECT_EQ(fm.Tick(), 0.0);  // no FM until an amount is set

  fm.SetDepth(0.25);
  fm.SetRateHz(440.0);
  EXPECT_DOUBLE_EQ(fm.NormalisedRate(), 0.044);
  EXPECT_DOUBLE_EQ(fm.Increment(), 440.0 / 44100.0);
  for (int n = 0; n < 200; ++n)
    ASSERT_NEAR(fm.Tick(), 0.25 * std::sin(kTwoPi * 440.0 * n / 44100.0), 1e-9) << n;

  // Frequencies above the sample rate still wrap the phase into [0, 1).
  fm.SetRateHz(70000.0);
  for (int n = 0; n < 10; ++n) {
    fm.Tick();
    ASSERT_GE(fm.Phase(), 0.0);
    ASSERT_LT(fm.Phase(), 1.0);
  }
}

TEST(Modulator, WaveformNames) {
  const struct {
    double v;
    const char* name;
  } cases[] = {{0.0, "Sine"},        {0.12, "Sine"},       {0.13, "Sine(Pos.)"},
               {0.25, "Sine(Pos.)"}, {0.5, "Sine(Neg.)"},  {0.75, "Sine(Abs.)"},
               {1.0, "Sine(Inv.)"},  {1.2, "Unknown"},     {-0.2, "Unknown"}};
  for (const auto& c : cases) EXPECT_EQ(LfoWaveformName(c.v), std::string(c.name)) << c.v;
}

TEST(TempoSyncFactor, CyclesPerBeatPerStep) {
  // Steps 1 to 9 double from 1/16 to 16 cycles per beat. Step 0, step 10 and a negative step all
  // give 1.
  const double expected[] = {1.0,  0.0625, 0.125, 0.25, 0.5, 1.0,
                             2.0,  4.0,    8.0,   16.0, 1.0};
  for (int step = 0; step <= 10; ++step) EXPECT_EQ(TempoSyncFactor(step), expected[step]) << step;
  EXPECT_EQ(TempoSyncFactor(-3), 1.0);
}

}  // namespace
