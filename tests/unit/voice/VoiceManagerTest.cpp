#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/unit/voice/VoiceRig.h"

namespace {

using Quarnholt::Note;

bool Releasing(const Note& v) {
  return v.VolumeEnvelope().Stage() == AdsrEnvelope::kRelease ||
         v.VolumeEnvelope().Stage() == AdsrEnvelope::kIdle;
}

}  // namespace

TEST(VoiceManager, NoteOnTakesTheLowestFreeVoiceAndThe65thIsDropped) {
  VoiceRig rig;
  for (int n = 0; n < VoiceManager::kVoiceCount; ++n) rig.NoteOn(0, 30 + n);
  rig.NoteOn(0, 100);  // all 64 busy: dropped
  rig.Block(128);
  ASSERT_EQ(rig.voices->SoundingVoiceCount(), 64);
  for (int i = 0; i < VoiceManager::kVoiceCount; ++i)
    EXPECT_EQ(rig.voices->Voice(i).NoteNumber(), 30 + i);
  EXPECT_EQ(rig.started.size(), 64u);

  // The dropped note's note off reaches no voice.
  rig.NoteOff(0, 100);
  rig.Block(128);
  for (int i = 0; i < VoiceManager::kVoiceCount; ++i)
    EXPECT_FALSE(Releasing(rig.voices->Voice(i))) << i;

  // Voices 10 and 3 become free; the next notes take 3, then 10.
  rig.NoteOff(0, 40);
  rig.NoteOff(0, 33);
  rig.Run(0.3);
  EXPECT_EQ(rig.voices->SoundingVoiceCount(), 62);
  EXPECT_FALSE(rig.voices->Voice(3).IsSounding());
  EXPECT_FALSE(rig.voices->Voice(10).IsSounding());
  rig.NoteOn(0, 100);
  rig.NoteOn(5, 101);
  rig.Block(128);
  EXPECT_EQ(rig.voices->Voice(3).NoteNumber(), 100);
  EXPECT_EQ(rig.voices->Voice(10).NoteNumber(), 101);
  EXPECT_EQ(rig.voices->SoundingVoiceCount(), 64);
}

TEST(VoiceManager, NoteOffAndVelocityZeroReleaseUntilTheVoiceIsFree) {
  VoiceRig rig;
  rig.NoteOn(0, 60);
  rig.NoteOn(0, 62);
  rig.Send(0, 0xB0, 60, 0);  // a controller naming 60 is not a note off
  rig.Block(128);
  ASSERT_EQ(rig.voices->SoundingVoiceCount(), 2);
  EXPECT_FALSE(Releasing(rig.voices->Voice(0)));

  rig.Send(3, 0x90, 60, 0);  // note on with velocity 0
  rig.NoteOff(5, 62);
  rig.Block(128);
  EXPECT_TRUE(Releasing(rig.voices->Voice(0)));
  EXPECT_TRUE(Releasing(rig.voices->Voice(1)));
  EXPECT_EQ(rig.voices->Voice(0).FilterEnvelope().Stage(), AdsrEnvelope::kRelease);

  // The release (50 ms at the default settings) ends with both envelopes idle: the voice is free.
  rig.Run(0.2);
  EXPECT_EQ(rig.voices->SoundingVoiceCount(), 0);
}

TEST(VoiceManager, PitchBendValueBecomesARatioOfTheBendRange) {
  struct Case {
    int data1, data2;
    double rangeSemitones;
    double ratio;
  };
  const Case cases[] = {
      {0x00, 0x40, 2.0, 1.0},
      {0x7F, 0x7F, 2.0, std::pow(2.0, 2.0 * 8191.0 / 8192.0 / 12.0)},
      {0x00, 0x00, 2.0, std::pow(2.0, -2.0 / 12.0)},
      {0x00, 0x00, 12.0, 0.5},
      {0x00, 0x60, 0.0, 1.0},
  };
  for (const Case& c : cases) {
    VoiceRig rig;
    rig.bendRangeSemitones = c.rangeSemitones;
    rig.Send(0, 0xE3, c.data1, c.data2);
    rig.Block(1);
    EXPECT_NEAR(rig.voices->BendTarget(), c.ratio, 1e-12) << c.data1 << " " << c.data2;
  }

  // The voices' oscillators follow the smoothed ratio.
  VoiceRig rig;
  rig.bendRangeSemitones = 12.0;
  rig.NoteOn(0, 69);
  rig.Send(0, 0xE0, 0x00, 0x00);
  rig.Run(0.1);
  EXPECT_NEAR(rig.bendRatio, 0.5, 1e-9);
  EXPECT_NEAR(rig.voices->Voice(0).Blep(1, 0).Increment(), 0.5 * 880.0 / 44100.0, 1e-9);
}

TEST(VoiceManager, PitchBendTakesEffectAtItsOwnFrame) {
  const double target = std::pow(2.0, -2.0 / 12.0);
  for (int offset : {0, 10, 100}) {
    VoiceRig rig;
    rig.Send(offset, 0xE0, 0x00, 0x00);
    rig.Block(128);
    for (int i = 0; i < offset; ++i) ASSERT_EQ(rig.bendPerFrame[i], 1.0) << offset << " " << i;
    // From its frame on the ratio glides toward the target with the 0.9777 smoother.
    for (int i = offset; i < 128; ++i) {
      const double expected = target + (1.0 - target) * std::pow(0.9777, i - offset + 1);
      ASSERT_NEAR(rig.bendPerFrame[i], expected, 1e-12) << offset << " " << i;
    }
  }
}

TEST(VoiceManager, AFullSetOfPendingBendsKeepsTheNewest) {
  // More bends in one frame than there are slots: the last one (back to centre) wins.
  VoiceManager voices;
  for (int i = 0; i < 11; ++i) voices.OnPitchBend(0, i < 10 ? -1.0 + 0.05 * i : 0.0);
  voices.Tick();
  EXPECT_EQ(voices.BendTarget(), 1.0);
  for (int slot = 0; slot < VoiceManager::kPendingEventCount; ++slot)
    EXPECT_TRUE(voices.Pending(slot).free);

  for (int i = 0; i < 9; ++i) voices.OnPitchBend(0, i < 8 ? 0.0 : -1.0);
  voices.Tick();
  EXPECT_NEAR(voices.BendTarget(), std::pow(2.0, -2.0 / 12.0), 1e-12);

  // An engine reset forgets bends that have not fired.
  voices.OnPitchBend(0, 0.0);
  voices.ResetEvents();
  voices.Tick();
  EXPECT_NEAR(voices.BendTarget(), std::pow(2.0, -2.0 / 12.0), 1e-12);
}

TEST(VoiceManager, NoteStartHookGetsTheTransposedFrequencyAndTheEditorFormatsIt) {
  VoiceRig rig;
  rig.NoteOn(0, 60);
  rig.Block(16);
  rig.values[ProgramSlot::kTransposeRatio] = 2.0;
  rig.NoteOn(0, 69);
  rig.Block(16);
  ASSERT_EQ(rig.started.size(), 2u);
  EXPECT_EQ(rig.started[0].note, 60);
  EXPECT_NEAR(rig.started[0].frequencyHz, 880.0 * std::pow(2.0, -9.0 / 12.0), 1e-9);
  EXPECT_NEAR(rig.started[1].frequencyHz, 1760.0, 1e-9);

  EXPECT_EQ(VoiceManager::NoteFrequencyText(rig.started[0].frequencyHz, 60), "523.25Hz [C5]");
  EXPECT_EQ(VoiceManager::NoteFrequencyText(39.2, 0), "39.20Hz [C0]");
  EXPECT_EQ(VoiceManager::NoteName(61), "C#5");
  EXPECT_EQ(VoiceManager::NoteName(127), "G10");
}

TEST(VoiceManager, AllVoiceSettersReachEveryVoice) {
  VoiceManager voices;
  voices.SetLfoWaveform(2, 1.0);
  voices.SetLfoRate(3, 0.25);
  voices.SetUnisonDetune(1.0);
  voices.SetVolumeRelease(0.5);
  for (int i = 0; i < VoiceManager::kVoiceCount; ++i) {
    const Note& v = voices.Voice(i);
    EXPECT_EQ(v.Lfo(2).Polarity(), 4);
    EXPECT_EQ(v.Lfo(2).Scale(), -1.0);
    EXPECT_DOUBLE_EQ(v.Lfo(3).RateHz(), 5.0);
    EXPECT_EQ(v.UnisonDetune(), 1.0);
    EXPECT_DOUBLE_EQ(v.VolumeEnvelope().ReleaseSamples(),
                     0.5 * v.VolumeEnvelope().TimeScaleSeconds() * 44100.0);
  }
}
