#include "voice/AdsrEnvelope.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Steps the envelope until it leaves the given stage; returns the number of steps (capped).
int StepsIn(AdsrEnvelope& env, std::uint32_t stage) {
  int steps = 0;
  while (env.Stage() == stage && steps < 10'000'000) {
    env.NextSample();
    ++steps;
  }
  return steps;
}

struct TimingCase {
  double sampleRateHz;
  bool rateChangedAfterSetters;  // setters ran at 44100, then the rate changed
  bool timeScaleTouchedAfter;    // the duration is set again after the rate change
};

class AdsrEnvelopeTiming : public ::testing::TestWithParam<TimingCase> {};

// Attack 0.1 s, decay 0.2 s (to sustain 0), release 0.3 s (from full level) on a 1 s time scale,
// however the rate reaches the envelope.
TEST_P(AdsrEnvelopeTiming, StagesLastTheirTimeInSeconds) {
  const TimingCase c = GetParam();
  AdsrEnvelope env("Volume Envelope");
  if (!c.rateChangedAfterSetters) env.SetSampleRate(c.sampleRateHz);
  env.SetTimeScale(0.2);
  env.SetAttack(0.1);
  env.SetDecay(0.2);
  env.SetSustain(0.0);
  env.SetRelease(0.3);
  if (c.rateChangedAfterSetters) env.SetSampleRate(c.sampleRateHz);
  if (c.timeScaleTouchedAfter) env.SetTimeScale(0.2);

  env.Start();
  const int attack = StepsIn(env, AdsrEnvelope::kAttack);
  ASSERT_EQ(env.Stage(), AdsrEnvelope::kDecay);
  const int decay = StepsIn(env, AdsrEnvelope::kDecay);
  ASSERT_EQ(env.Stage(), AdsrEnvelope::kSustain);
  EXPECT_EQ(env.Level(), 0.0);

  env.Start();
  StepsIn(env, AdsrEnvelope::kAttack);
  env.Release();
  const int release = StepsIn(env, AdsrEnvelope::kRelease);
  EXPECT_EQ(env.Stage(), AdsrEnvelope::kIdle);
  EXPECT_EQ(env.Level(), 0.0);

  const double sr = c.sampleRateHz;
  EXPECT_NEAR(attack, 0.1 * sr, 2.0);
  EXPECT_NEAR(decay, 0.2 * sr, 2.0);
  EXPECT_NEAR(release, 0.3 * sr, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, AdsrEnvelopeTiming,
                         ::testing::Values(TimingCase{44100.0, false, false},
                                           TimingCase{48000.0, false, false},
                                           TimingCase{48000.0, true, false},
                                           TimingCase{48000.0, true, true},
                                           TimingCase{96000.0, true, true}),
                         [](const ::testing::TestParamInfo<TimingCase>& info) {
                           const TimingCase& c = info.param;
                           return std::to_string(static_cast<int>(c.sampleRateHz)) + "Hz" +
                                  (c.rateChangedAfterSetters ? "_RateChangedLater" : "") +
                                  (c.timeScaleTouchedAfter ? "_DurationSetAgain" : "");
                         });

TEST(AdsrEnvelope, TimeScaleKeepsStageValuesAndHasAFloor) {
  AdsrEnvelope env("e");
  EXPECT_DOUBLE_EQ(env.TimeScaleSeconds(), 0.2);
  env.SetTimeScale(0.2);  // 1 s
  env.SetAttack(0.5);
  env.SetDecay(0.25);
  env.SetRelease(1.0);
  EXPECT_DOUBLE_EQ(env.AttackSamples(), 22050.0);
  env.SetTimeScale(0.4);  // 2 s: every stage doubles
  EXPECT_DOUBLE_EQ(env.AttackSamples(), 44100.0);
  EXPECT_DOUBLE_EQ(env.DecaySamples(), 22050.0);
  EXPECT_DOUBLE_EQ(env.ReleaseSamples(), 88200.0);
  env.SetTimeScale(0.0);
  EXPECT_DOUBLE_EQ(env.TimeScaleSeconds(), 0.005);
  EXPECT_DOUBLE_EQ(env.ReleaseSamples(), 0.005 * 44100.0);
}

// Shape 0 bends the attack so it is almost complete halfway; shape 1 makes it nearly straight.
TEST(AdsrEnvelope, ShapeSetsTargetRatiosAndCurvature) {
  struct Case {
    double shape, attackRatio, decayRatio, levelAtHalfAttack, tolerance;
  };
  for (const Case& c : {Case{0.0, 1.9800523e-6, 1.9800523e-6, 0.9986, 0.001},
                        Case{1.0, 20.0 + 1.9800523e-6, 4.0 + 1.9800523e-6, 0.506, 0.002}}) {
    SCOPED_TRACE(c.shape);
    AdsrEnvelope env("e");
    env.SetShape(c.shape);
    env.SetTimeScale(0.2);
    env.SetAttack(0.1);  // 4410 samples
    EXPECT_DOUBLE_EQ(env.AttackRatio(), c.attackRatio);
    EXPECT_DOUBLE_EQ(env.DecayReleaseRatio(), c.decayRatio);
    env.Start();
    for (int i = 0; i < 2205; ++i) env.NextSample();
    EXPECT_NEAR(env.Level(), c.levelAtHalfAttack, c.tolerance);
  }
}

TEST(AdsrEnvelope, ZeroLengthSegmentsEndInOneStep) {
  AdsrEnvelope env("e");
  env.SetTimeScale(0.2);
  env.SetAttack(0.0);
  env.SetDecay(0.5);
  env.SetSustain(1.0);
  env.SetRelease(0.0);

  EXPECT_EQ(env.NextSample(), 0.0);  // idle holds its level
  EXPECT_EQ(env.Stage(), AdsrEnvelope::kIdle);

  env.Start();
  EXPECT_EQ(env.NextSample(), 1.0);
  EXPECT_EQ(env.Stage(), AdsrEnvelope::kDecay);
  // Sustain 1: a decay of any length ends at its first step.
  EXPECT_EQ(env.NextSample(), 1.0);
  EXPECT_EQ(env.Stage(), AdsrEnvelope::kSustain);

  env.Release();
  EXPECT_EQ(env.NextSample(), 0.0);
  EXPECT_EQ(env.Stage(), AdsrEnvelope::kIdle);

  env.Release();  // an idle envelope stays idle
  EXPECT_EQ(env.Stage(), AdsrEnvelope::kIdle);
}

TEST(AdsrEnvelope, SustainChangeWhileHoldingGlides) {
  AdsrEnvelope env("e");
  env.SetAttack(0.0);
  env.SetDecay(0.0);
  env.SetSustain(0.5);
  env.Start();
  env.NextSample();
  env.NextSample();
  ASSERT_EQ(env.Stage(), AdsrEnvelope::kSustain);
  ASSERT_EQ(env.Level(), 0.5);

  env.SetSustain(0.8);
  EXPECT_NEAR(env.NextSample(), 0.99 * 0.5 + 0.01 * 0.8, 1e-15);
  for (int i = 0; i < 2000; ++i) env.NextSample();
  EXPECT_NEAR(env.Level(), 0.8, 1e-6);
}

// Run gives the levels of Level() and NextSample() frame by frame, bit for bit, through every
// stage and its end inside a run: short and zero-length segments, a sustain changed while held
// (its glide) and while decaying, a release from the attack, an envelope never started. So does
// RunTogether, for the case's envelope beside a partner whose stages end at other frames.
TEST(AdsrEnvelope, RunGivesTheLevelsOfSteps) {
  struct Settings {
    double attack, decay, sustain, release, shape;
    bool start;
  };
  struct Case {
    const char* what;
    Settings settings;
    int releaseAt;        // frames before the release; -1 for none
    int sustainChangeAt;  // frames before the sustain becomes 0.35; -1 for none
  };
  const Case cases[] = {
      {"every stage", {0.02, 0.03, 0.6, 0.05, 0.3, true}, 700, 400},
      {"straight segments", {0.01, 0.01, 0.2, 0.02, 1.0, true}, 500, -1},
      {"zero-length segments", {0.0, 0.0, 0.7, 0.0, 0.0, true}, 90, 40},
      {"released in the attack", {0.5, 0.1, 0.5, 0.01, 0.3, true}, 60, -1},
      {"sustain changed in the decay", {0.001, 0.2, 0.8, 0.01, 0.5, true}, -1, 30},
      {"sustain 0", {0.0, 0.01, 0.0, 0.01, 0.3, true}, 300, -1},
      {"never started", {0.01, 0.01, 0.5, 0.01, 0.3, false}, 20, -1},
  };
  const Settings partner = {0.005, 0.04, 0.3, 0.03, 0.6, true};
  const int runs[] = {1, 7, 64, 3, 128, 2, 33};
  const auto set = [](AdsrEnvelope& env, const Settings& s) {
    env.SetSampleRate(1000.0);
    env.SetTimeScale(0.2);  // a 1 s scale
    env.SetShape(s.shape);
    env.SetAttack(s.attack);
    env.SetDecay(s.decay);
    env.SetSustain(s.sustain);
    env.SetRelease(s.release);
    if (s.start) env.Start();
  };
  for (bool together : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (together ? ", together" : ""));
      // The case's envelope and the partner, each stepped and run.
      AdsrEnvelope stepped[2] = {AdsrEnvelope("stepped"), AdsrEnvelope("stepped partner")};
      AdsrEnvelope run[2] = {AdsrEnvelope("run"), AdsrEnvelope("run partner")};
      for (int e = 0; e < 2; ++e) {
        set(stepped[e], e == 0 ? c.settings : partner);
        set(run[e], e == 0 ? c.settings : partner);
      }
      const double scale[2] = {0.77, 1.3};
      double out[2][128];
      int frame = 0;
      for (int round = 0; round < 12; ++round) {
        for (int frames : runs) {
          // A release or sustain change falls between runs, as the voice splits its pieces there.
          if (frame >= c.releaseAt && c.releaseAt >= 0) {
            for (int e = 0; e < 2; ++e) {
              stepped[e].Release();
              run[e].Release();
            }
          }
          if (frame >= c.sustainChangeAt && c.sustainChangeAt >= 0 &&
              stepped[0].Sustain() != 0.35) {
            stepped[0].SetSustain(0.35);
            run[0].SetSustain(0.35);
          }
          if (together) {
            AdsrEnvelope::RunTogether(run[0], scale[0], out[0], run[1], scale[1], out[1], frames);
          } else {
            for (int e = 0; e < 2; ++e) run[e].Run(scale[e], out[e], frames);
          }
          for (int e = 0; e < 2; ++e) {
            for (int j = 0; j < frames; ++j) {
              const double expected = scale[e] * stepped[e].Level();
              stepped[e].NextSample();
              ASSERT_EQ(std::bit_cast<std::uint64_t>(out[e][j]),
                        std::bit_cast<std::uint64_t>(expected))
                  << "envelope " << e << " frame " << frame + j;
            }
            ASSERT_EQ(run[e].Stage(), stepped[e].Stage()) << "envelope " << e;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(run[e].Level()),
                      std::bit_cast<std::uint64_t>(stepped[e].Level()));
          }
          frame += frames;
        }
      }
      // Every case reaches its last stage: idle after a release, else holding.
      EXPECT_EQ(run[0].Stage(), c.releaseAt >= 0 || !c.settings.start ? AdsrEnvelope::kIdle
                                                                      : AdsrEnvelope::kSustain);
    }
  }
}

TEST(AdsrEnvelope, DisplayPictureShowsTheStages) {
  AdsrEnvelope env("e");
  env.SetTimeScale(0.2);
  env.SetAttack(1.0);  // the widest attack: 38 points
  env.SetDecay(0.0);   // straight to sustain
  env.SetSustain(0.5);
  env.SetRelease(1.0);  // release from point 78
  double full[AdsrEnvelope::kDisplayPoints];
  double half[AdsrEnvelope::kDisplayPoints];
  env.RenderDisplay(full, 1.0);
  env.RenderDisplay(half, 0.5);

  EXPECT_EQ(full[0], 0.0);
  EXPECT_EQ(full[115], 0.0);
  for (int i = 2; i < 38; ++i) EXPECT_GE(full[i], full[i - 1]) << i;
  EXPECT_GT(full[37], 0.9);
  EXPECT_LE(full[37], 1.0);
  for (int i = 38; i < 78; ++i) EXPECT_DOUBLE_EQ(full[i], 0.5) << i;
  for (int i = 79; i < 115; ++i) EXPECT_LE(full[i], full[i - 1]) << i;
  EXPECT_LT(full[78], 0.5);
  EXPECT_LT(full[114], 0.01);
  for (int i = 0; i < AdsrEnvelope::kDisplayPoints; ++i) EXPECT_DOUBLE_EQ(half[i], 0.5 * full[i]);

  // A long decay is drawn stretched: it has not reached the sustain when the release starts.
  env.SetDecay(1.0);
  env.RenderDisplay(full, 1.0);
  EXPECT_LT(full[38], 1.0);
  EXPECT_GT(full[38], full[77]);
  EXPECT_GT(full[77], 0.5);
}

}  // namespace
