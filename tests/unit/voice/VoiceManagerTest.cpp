#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "base/ParameterIds.h"
#include "base/Random.h"
#include "tests/support/LaneSwitch.h"
#include "tests/unit/voice/VoiceRig.h"

namespace P = ParameterIndex;
using ProgramSlot::SlotOf;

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

namespace {

// A held two-note chord with a long release, the sub-oscillator on, in blocks of 128.
void HeldChordWithALongRelease(VoiceRig& rig) {
  rig.values.slots[Note::Slot::kSubAmount] = 0.5;
  // Both envelopes (the filter one opens the filters) at full sustain, a time scale of 1 s and a
  // release of 0.8 s.
  for (bool volume : {true, false}) {
    rig.values.slots[SlotOf(volume ? P::kVolumeEnvelopeSustain : P::kFilterEnvelopeSustain)] = 1.0;
    rig.values.slots[SlotOf(volume ? P::kVolumeEnvelopeRelease : P::kFilterEnvelopeRelease)] = 0.8;
    rig.values.slots[SlotOf(volume ? P::kVolumeEnvelopeDuration : P::kFilterEnvelopeDuration)] = 0.2;
  }
  rig.Apply();
  rig.NoteOn(0, 57);
  rig.NoteOn(0, 64);
  rig.Run(0.1);
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

}  // namespace

TEST(VoiceManager, AllNotesOffReleasesEveryHeldNoteAsItsNoteOffWould) {
  VoiceRig noteOffs;
  VoiceRig allNotesOff;
  for (VoiceRig* rig : {&noteOffs, &allNotesOff}) {
    HeldChordWithALongRelease(*rig);
    rig->ClearRecordings();
  }
  noteOffs.NoteOff(37, 57);
  noteOffs.NoteOff(37, 64);
  allNotesOff.Send(37, 0xB5, 123, 0);
  for (VoiceRig* rig : {&noteOffs, &allNotesOff}) rig->Run(0.3);
  ASSERT_GT(PeakAbs(noteOffs.left, 128 * 20), 0.01) << "the release should still sound";
  EXPECT_TRUE(SameBits(allNotesOff.left, noteOffs.left));
  EXPECT_TRUE(SameBits(allNotesOff.right, noteOffs.right));
  EXPECT_TRUE(SameBits(allNotesOff.sub, noteOffs.sub));
  EXPECT_TRUE(SameBits(allNotesOff.filterSum, noteOffs.filterSum));
  EXPECT_FALSE(allNotesOff.receiver.IsKeyDown(57));
  EXPECT_EQ(allNotesOff.receiver.HeldKeyCount(), 0);

  // The keys play again: a new note takes the next free voice while the old ones release.
  allNotesOff.NoteOn(0, 57);
  allNotesOff.Block(128);
  EXPECT_EQ(allNotesOff.voices->Voice(2).NoteNumber(), 57);
  EXPECT_EQ(allNotesOff.voices->Voice(2).VolumeEnvelope().Stage(), AdsrEnvelope::kAttack);
}

TEST(VoiceManager, AllSoundOffFadesEveryVoiceOutInAFewMillisecondsThenFreesIt) {
  // The reference gets note offs at the same frame: from there the faded output is the
  // reference times a straight fall from 1 to 0 over the fade's frames.
  constexpr int kCut = 37;
  const int fadeFrames = static_cast<int>(Note::kFadeOutSeconds * 44100.0);
  VoiceRig released;
  VoiceRig cut;
  for (VoiceRig* rig : {&released, &cut}) {
    HeldChordWithALongRelease(*rig);
    rig->NoteOff(0, 64);  // already releasing when the sound goes off: faded all the same
    rig->Block(128);
    rig->ClearRecordings();
  }
  released.NoteOff(kCut, 57);
  cut.Send(kCut, 0xB2, 120, 0);
  for (VoiceRig* rig : {&released, &cut}) rig->Run(0.05);
  ASSERT_GT(PeakAbs(released.left, kCut, kCut + fadeFrames), 0.05);
  for (int i = 0; i < static_cast<int>(cut.left.size()); ++i) {
    const double gain = i < kCut ? 1.0 : std::max(0.0, 1.0 - (i - kCut + 1) / double(fadeFrames));
    ASSERT_NEAR(cut.left[i], gain * released.left[i], 1e-12) << i;
    ASSERT_NEAR(cut.right[i], gain * released.right[i], 1e-12) << i;
    ASSERT_NEAR(cut.sub[i], gain * released.sub[i], 1e-12) << i;
    ASSERT_NEAR(cut.volumeSum[i], gain * released.volumeSum[i], 1e-12) << i;
    ASSERT_NEAR(cut.filterSum[i], gain * released.filterSum[i], 1e-12) << i;
  }
  // Silence from the fade's end, and every voice free for the next notes.
  EXPECT_EQ(PeakAbs(cut.left, kCut + fadeFrames), 0.0);
  EXPECT_EQ(cut.voices->SoundingVoiceCount(), 0);
  EXPECT_EQ(cut.receiver.HeldKeyCount(), 0);
  cut.NoteOn(0, 57);
  cut.Run(0.05);
  EXPECT_EQ(cut.voices->Voice(0).NoteNumber(), 57);
  EXPECT_GT(PeakAbs(cut.left, cut.left.size() - 1024), 0.05);
}

TEST(VoiceManager, ANoteAfterAllSoundOffInTheSameBlockIsNotFaded) {
  VoiceRig rig;
  HeldChordWithALongRelease(rig);
  rig.Send(10, 0xB0, 120, 0);
  rig.NoteOn(20, 60);
  rig.Block(128);
  EXPECT_TRUE(rig.voices->Voice(0).IsFadingOut());
  EXPECT_FALSE(rig.voices->Voice(2).IsFadingOut());
  rig.Run(0.05);
  EXPECT_EQ(rig.voices->SoundingVoiceCount(), 1);
  EXPECT_EQ(rig.voices->Voice(2).NoteNumber(), 60);
  EXPECT_FALSE(rig.voices->Voice(2).IsFadingOut());
  EXPECT_GT(rig.voices->Voice(2).VolumeEnvelope().Level(), 0.5);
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

// Voices rendered in groups, their filters side by side, give bitwise what each voice gives
// through Note::Render alone: notes starting at different frames of a block (so in different
// groups), more voices than a group holds, releases inside a block, envelopes in every stage,
// saturation, LFOs on cutoff and pan, gliding and settled balances, every filter member; voices
// of three, two and one oscillator, so groups of as many voices as their filters fill the lanes.
TEST(VoiceManager, GroupedRenderGivesTheNumbersOfVoiceByVoice) {
  auto setUp = [](VoiceRig& rig, int oscillators) {
    const double types[3][2] = {{0.0, 0.75}, {0.25, 1.0}, {1.0, 0.5}};
    for (int k = 0; k < 3; ++k) {
      double* o = rig.values.slots + k * Note::Slot::kOscillatorStride;
      o[Note::Slot::kOnOff] = k < oscillators ? 1.0 : 0.0;
      o[Note::Slot::kWaveform] = k == 1 ? 14.0 / 40.0 : (k + 1) / 40.0;
      o[Note::Slot::kVolume] = 0.6;
      o[Note::Slot::kSaturation] = k == 1 ? 0.4 : 0.0;
      o[Note::Slot::kPan] = 0.2 + 0.3 * k;
      o[Note::Slot::kFilterBalance] = 0.5 * k;
      o[Note::Slot::kFilterCutoff] = 0.45 + 0.1 * k;
      o[Note::Slot::kFilterResonance] = 0.3 * k;
      o[11] = types[k][0];
      o[12] = types[k][1];
      o[13] = 0.2;  // LFO rate
    }
    rig.values.slots[2 * Note::Slot::kOscillatorStride + Note::Slot::kLfoToFilter] = 0.4;
    rig.values.slots[Note::Slot::kLfoToPan] = 0.3;
    rig.values.slots[Note::Slot::kVolumeEnvelopeVelocity] = 1.0;
    rig.values.slots[Note::Slot::kVolumeEnvelopeAmount] = 1.0;
    rig.values.slots[Note::Slot::kFilterEnvelopeVelocity] = 1.0;
    rig.values.slots[Note::Slot::kFilterEnvelopeAmount] = 1.0;
    rig.values.slots[Note::Slot::kSubAmount] = 0.5;
    rig.values.slots[SlotOf(P::kVolumeEnvelopeAttack)] = 0.01;  // volume attack
    rig.values.slots[SlotOf(P::kVolumeEnvelopeSustain)] = 0.7;   // volume sustain
    rig.values.slots[SlotOf(P::kVolumeEnvelopeRelease)] = 0.05;  // volume release
    rig.values.slots[SlotOf(P::kFilterEnvelopeAttack)] = 0.05;  // filter attack
    rig.values.slots[SlotOf(P::kFilterEnvelopeSustain)] = 0.5;   // filter sustain
    rig.Apply();
  };
  // Both lane widths of the filters (where the processor has AVX2; elsewhere both runs take
  // the two-double lanes).
  for (const auto& [plain, oscillators] : {std::pair{false, 3}, std::pair{true, 3}, std::pair{false, 2},
                                           std::pair{true, 2}, std::pair{false, 1}, std::pair{true, 1}}) {
    SCOPED_TRACE(plain ? "two-double lanes" : "widest lanes");
    SCOPED_TRACE(testing::Message() << oscillators << " oscillators");
    const test_support::LaneSwitch laneSwitch(plain);
    VoiceRig grouped(200);
    VoiceRig single(200);
    single.renderVoiceByVoice = true;
    for (VoiceRig* rig : {&grouped, &single}) {
      setUp(*rig, oscillators);
      for (int n = 0; n < 6; ++n) rig->NoteOn(0, 40 + n, 60 + 10 * n);
      rig->NoteOn(13, 60);
      rig->NoteOn(13, 64);
      rig->NoteOn(77, 67, 90);
      rig->Block(200);
      rig->Run(0.3);
      rig->NoteOff(50, 41);
      rig->NoteOff(50, 60);
      rig->NoteOn(120, 72);
      rig->Block(200);
      rig->Block(137);
      rig->Run(0.2);
    }
    ASSERT_EQ(grouped.left.size(), single.left.size());
    ASSERT_GT(PeakAbs(single.left), 0.01);
    auto same = [](const std::vector<double>& a, const std::vector<double>& b) {
      return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
    };
    EXPECT_TRUE(same(grouped.left, single.left));
    EXPECT_TRUE(same(grouped.right, single.right));
    EXPECT_TRUE(same(grouped.sub, single.sub));
    EXPECT_TRUE(same(grouped.volumeSum, single.volumeSum));
    EXPECT_TRUE(same(grouped.filterSum, single.filterSum));
    EXPECT_TRUE(same(grouped.lfo1, single.lfo1));
    EXPECT_TRUE(same(grouped.lfo2, single.lfo2));
  }
}

TEST(VoiceManager, VoicesTickedSideBySideGiveTheNumbersOfVoiceByVoice) {
  // Nine voices (groups of as many as the lanes take, and the rest alone), notes started at
  // different frames, one voice with one unison copy (fewer chains than its group), one note high
  // enough to leave the lanes, a pitch bend that moves and one that holds, a release.
  auto play = [](VoiceRig& rig) {
    for (int k = 0; k < 3; ++k) {
      double* o = rig.values.slots + k * Note::Slot::kOscillatorStride;
      o[Note::Slot::kOnOff] = 1.0;
      o[Note::Slot::kWaveform] = (k == 0 ? 5.0 : (k == 1 ? 2.0 : 0.0)) / 40.0;
      o[Note::Slot::kVolume] = 0.5;
      o[Note::Slot::kPan] = 0.3 * k;
      o[Note::Slot::kFilterCutoff] = 0.6;
    }
    rig.values.slots[Note::Slot::kVolumeEnvelopeVelocity] = 1.0;
    rig.values.slots[Note::Slot::kVolumeEnvelopeAmount] = 1.0;
    rig.values.slots[Note::Slot::kSubAmount] = 0.5;
    rig.values.slots[SlotOf(P::kVolumeEnvelopeAttack)] = 0.01;  // volume attack
    rig.values.slots[SlotOf(P::kVolumeEnvelopeSustain)] = 0.8;   // volume sustain
    rig.values.slots[SlotOf(P::kUnisonVoices)] = 1.0;   // two unison copies
    rig.values.slots[SlotOf(P::kUnisonDetune)] = 0.3;   // detune
    rig.Apply();
    rig.voices->Voice(5).SetUnisonCopies(1);
    for (int n = 0; n < 8; ++n) rig.NoteOn(n * 31, 36 + 5 * n, 70 + 6 * n);
    rig.NoteOn(250, 120);
    rig.Block(256);
    rig.Run(0.2);
    rig.Send(10, 0xE0, 0x00, 0x50);
    rig.Block(256);
    rig.Block(256);
    rig.NoteOff(30, 41);
    rig.Block(200);
    rig.Run(0.1);
  };
  for (bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "two-double lanes" : "widest lanes");
    const test_support::LaneSwitch laneSwitch(plain);
    VoiceRig together(256);
    VoiceRig alone(256);
    play(together);
    VoiceManager::TickVoiceByVoice(true);
    play(alone);
    VoiceManager::TickVoiceByVoice(false);
    ASSERT_GT(PeakAbs(alone.left), 0.01);
    ASSERT_EQ(together.left.size(), alone.left.size());
    EXPECT_EQ(std::memcmp(together.left.data(), alone.left.data(), alone.left.size() * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(together.right.data(), alone.right.data(), alone.right.size() * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(together.sub.data(), alone.sub.data(), alone.sub.size() * sizeof(double)), 0);
    for (int v = 0; v < 9; ++v) {
      const Note& a = together.voices->Voice(v);
      const Note& b = alone.voices->Voice(v);
      for (int k = 1; k <= 3; ++k)
        for (int c = 0; c < 2; ++c) {
          const double pa = a.UsesPolyBlep(k) ? a.Blep(k, c).Phase() : a.Table(k, c).Phase();
          const double pb = b.UsesPolyBlep(k) ? b.Blep(k, c).Phase() : b.Table(k, c).Phase();
          EXPECT_EQ(std::memcmp(&pa, &pb, sizeof pa), 0) << "voice " << v << " oscillator " << k;
        }
      const double sa = a.SubPhase();
      const double sb = b.SubPhase();
      EXPECT_EQ(std::memcmp(&sa, &sb, sizeof sa), 0) << "voice " << v;
    }
  }
}

TEST(VoiceManager, VoicesPlayingNoiseInStretchesGiveTheFrameByFrameNumbersAndDraws) {
  // White and pink noise beside a sawtooth in most voices, other mixes and voices without noise
  // between them, notes started at different frames, a release. In lanes and voice by voice,
  // every voice draws at its own place in the shared generator's sequence: the same numbers as
  // all voices frame by frame, and the generator ends in the same state. With host blocks longer
  // than the voices' layers, the frames past the layers draw nothing and every voice goes frame
  // by frame.
  using Quarnholt::WaveformProvider;
  constexpr double kSawtooth = 1.0 / 40.0;
  constexpr double kWhite = WaveformProvider::kWhiteNoise / 40.0;
  constexpr double kPink = WaveformProvider::kPinkNoise / 40.0;
  struct Case {
    const char* name;
    int voiceBlock;  // the voices' layers; the host's blocks are 256 frames
  };
  const Case cases[] = {{"blocks as announced", 256}, {"host blocks longer than the layers", 160}};
  auto play = [&](VoiceRig& rig, int voiceBlock) {
    const double waves[3] = {kSawtooth, kWhite, kPink};
    for (int k = 0; k < 3; ++k) {
      double* o = rig.values.slots + k * Note::Slot::kOscillatorStride;
      o[Note::Slot::kOnOff] = 1.0;
      o[Note::Slot::kWaveform] = waves[k];
      o[Note::Slot::kVolume] = 0.5;
      o[Note::Slot::kPan] = 0.3 * k;
      o[Note::Slot::kFilterCutoff] = 0.7;
    }
    rig.values.slots[Note::Slot::kVolumeEnvelopeVelocity] = 1.0;
    rig.values.slots[Note::Slot::kVolumeEnvelopeAmount] = 1.0;
    rig.values.slots[Note::Slot::kSubAmount] = 0.5;
    rig.values.slots[SlotOf(P::kVolumeEnvelopeAttack)] = 0.01;
    rig.values.slots[SlotOf(P::kVolumeEnvelopeSustain)] = 0.8;
    rig.values.slots[SlotOf(P::kUnisonVoices)] = 1.0;  // two unison copies
    rig.values.slots[SlotOf(P::kUnisonDetune)] = 0.3;
    rig.Apply();
    // Oscillators 2 and 3 of voices 1, 2, 4 and 5 (the others keep white and pink).
    const struct {
      int voice;
      double osc2, osc3;
    } mixes[] = {
        {1, kSawtooth, 0.0}, {2, kPink, kWhite}, {4, kSawtooth, kPink}, {5, 2.0 / 40.0, 0.0}};
    for (const auto& m : mixes) {
      rig.voices->Voice(m.voice).SetOscillatorWaveform(2, m.osc2);
      rig.voices->Voice(m.voice).SetOscillatorWaveform(3, m.osc3);
    }
    rig.voices->SetBlockSize(voiceBlock);
    Quarnholt::SeedRandom(4242);
    for (int n = 0; n < 7; ++n) rig.NoteOn(n * 37, 40 + 5 * n, 60 + 8 * n);
    rig.Block(256);
    rig.Run(0.05);
    rig.NoteOff(30, 45);
    rig.NoteOn(100, 80);
    rig.Block(256);
    rig.Block(131);
    rig.Run(0.05);
  };
  auto same = [](const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
  };
  const std::uint32_t before = Quarnholt::RandomState();
  for (const Case& c : cases) {
    for (bool plain : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (plain ? ", two-double lanes" : ", widest lanes"));
      const test_support::LaneSwitch laneSwitch(plain);
      VoiceRig frameByFrame(256);
      VoiceManager::TickFrameByFrame(true);
      play(frameByFrame, c.voiceBlock);
      VoiceManager::TickFrameByFrame(false);
      const std::uint32_t drawn = Quarnholt::RandomState();
      ASSERT_GT(PeakAbs(frameByFrame.left), 0.01);
      for (bool alone : {false, true}) {
        SCOPED_TRACE(alone ? "voice by voice" : "side by side");
        VoiceRig stretches(256);
        VoiceManager::TickVoiceByVoice(alone);
        play(stretches, c.voiceBlock);
        VoiceManager::TickVoiceByVoice(false);
        EXPECT_EQ(Quarnholt::RandomState(), drawn);
        EXPECT_TRUE(same(stretches.left, frameByFrame.left));
        EXPECT_TRUE(same(stretches.right, frameByFrame.right));
        EXPECT_TRUE(same(stretches.sub, frameByFrame.sub));
      }
    }
  }
  Quarnholt::SeedRandom(before);
}
