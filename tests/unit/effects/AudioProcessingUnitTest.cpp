#include "effects/AudioProcessingUnit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Quarnholt::AudioProcessingUnit;

// A unit whose processed signal is silence, so out = (1 - mix) * in and a constant input of 1.0
// shows the weight of every sample directly. It also counts the samples it really processed.
class MuteUnit : public AudioProcessingUnit {
 public:
  int processedSamples = 0;

  void Process(std::vector<double>& buf) {
    if (IsSkipped()) return;
    for (double& s : buf) {
      s = FadeBlend(s, 0.0);
      AdvanceFade();
      ++processedSamples;
    }
  }
};

std::vector<double> Ones(int n) { return std::vector<double>(n, 1.0); }

TEST(AudioProcessingUnit, NeverSwitchedProcessesEverySampleAtFullMix) {
  MuteUnit unit;
  EXPECT_EQ(unit.SampleRate(), 44100.0);
  auto buf = Ones(300);
  unit.Process(buf);
  for (double s : buf) ASSERT_EQ(s, 0.0);
  EXPECT_EQ(unit.Mix(), 1.0);
  EXPECT_FALSE(unit.IsBypassed());
}

// Both directions: 199 weighted samples in steps of 0.005, then mix sits exactly at its end.
TEST(AudioProcessingUnit, FadeIsTwoHundredSamplesLinear) {
  struct Case {
    bool off;
    double firstMix;
    double step;
    double endMix;
  };
  const Case cases[] = {{true, 0.995, -0.005, 0.0}, {false, 0.005, +0.005, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.off ? "fade out" : "fade in");
    MuteUnit unit;
    if (!c.off) {
      unit.SetBypassed(true);
      unit.AdvanceFade(1000);
      ASSERT_TRUE(unit.IsSkipped());
    }
    unit.SetBypassed(c.off);
    EXPECT_EQ(unit.Mix(), c.firstMix);
    EXPECT_EQ(unit.MixStep(), c.step);

    auto buf = Ones(256);
    unit.Process(buf);
    for (int k = 0; k < 199; ++k) {
      const double mix = c.firstMix + c.step * k;
      ASSERT_NEAR(buf[k], 1.0 - mix, 1e-12) << "sample " << k;
    }
    // The 200th sample and everything after it carry the end weight exactly.
    for (int k = 199; k < 256; ++k) ASSERT_EQ(buf[k], 1.0 - c.endMix) << "sample " << k;
    EXPECT_EQ(unit.Mix(), c.endMix);
  }
}

TEST(AudioProcessingUnit, SwitchedOffUnitIsSkippedFromTheNextBlock) {
  MuteUnit unit;
  unit.SetBypassed(true);
  auto first = Ones(200);
  unit.Process(first);
  EXPECT_EQ(first[199], 1.0);  // pure input
  EXPECT_TRUE(unit.IsSkipped());

  const int before = unit.processedSamples;
  auto next = Ones(64);
  unit.Process(next);
  EXPECT_EQ(unit.processedSamples, before);
  for (double s : next) EXPECT_EQ(s, 1.0);
}

TEST(AudioProcessingUnit, OffThenOnAgainFadesInFromTheNearEnd) {
  MuteUnit unit;
  unit.SetBypassed(true);
  auto buf = Ones(50);
  unit.Process(buf);
  ASSERT_NEAR(unit.Mix(), 0.745, 1e-12);
  unit.SetBypassed(false);
  EXPECT_EQ(unit.Mix(), 0.005);
  EXPECT_EQ(unit.MixStep(), 0.005);
}

// Re-sending the current state (as every program change does) must neither make a running unit
// dip nor make a switched-off unit burst, nor restart a fade that is under way.
TEST(AudioProcessingUnit, RepeatingTheCurrentStateKeepsTheFade) {
  MuteUnit on;
  on.SetBypassed(false);
  EXPECT_EQ(on.Mix(), 1.0);

  MuteUnit off;
  off.SetBypassed(true);
  off.AdvanceFade(200);
  off.SetBypassed(true);
  EXPECT_TRUE(off.IsSkipped());
  auto buf = Ones(8);
  off.Process(buf);
  for (double s : buf) EXPECT_EQ(s, 1.0);

  MuteUnit fading;
  fading.SetBypassed(true);
  fading.AdvanceFade(100);
  const double mid = fading.Mix();
  fading.SetBypassed(true);
  EXPECT_EQ(fading.Mix(), mid);
  EXPECT_EQ(fading.MixStep(), -0.005);
}

// A unit that skips its work (its amount is 0) advances the fade by the block length, so when it
// was switched off meanwhile it is really off once its amount rises again.
TEST(AudioProcessingUnit, AdvancingByBlocksMatchesPerSampleSteps) {
  for (bool off : {true, false}) {
    SCOPED_TRACE(off ? "fade out" : "fade in");
    MuteUnit stepped, jumped;
    if (!off) {
      stepped.SetBypassed(true);
      jumped.SetBypassed(true);
    }
    stepped.SetBypassed(off);
    jumped.SetBypassed(off);
    for (int block : {37, 64, 1, 98, 512}) {
      for (int k = 0; k < block; ++k) stepped.AdvanceFade();
      jumped.AdvanceFade(block);
      ASSERT_EQ(jumped.Mix(), stepped.Mix()) << "after block of " << block;
    }
    EXPECT_EQ(jumped.Mix(), off ? 0.0 : 1.0);
  }

  MuteUnit idle;
  idle.SetBypassed(true);
  idle.AdvanceFade(256);  // one skipped block
  EXPECT_TRUE(idle.IsSkipped());
  auto buf = Ones(16);
  idle.Process(buf);
  EXPECT_EQ(idle.processedSamples, 0);
}

}  // namespace
