// Notes through the whole instrument: pitch, timing within host blocks, voice limits, bends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/ParameterIds.h"
#include "harness/VstHost.h"
#include "tests/host/HostRig.h"
#include "tests/host/SignalMeasures.h"

using harness::ScheduledEvent;
using harness::VstHost;
using host_test::NoteEvent;
using host_test::Peak;
using host_test::RisingCrossingHz;
namespace P = ParameterIndex;
using ParameterIndex::OscillatorParameter;
using Row = ParameterIndex::OscillatorRow;

namespace {

constexpr double kRate = 44100.0;

// One held sine at the key's pitch, the effects bypassed and switched off.
void PlainSine(VstHost& h) {
  host_test::SetPlainSine(h);
  const host_test::Setting settings[] = {{P::kBypassAllEffects, 1.0f}, {P::kDistortionUnitOnOff, 0.0f},
                                         {P::kFilterUnitOnOff, 0.0f},  {P::kModulationFxOnOff, 0.0f},
                                         {P::kTempoDelayAmount, 0.0f}, {P::kOutputSaturation, 0.0f}};
  for (auto [index, value] : settings) h.SetParameter(index, value);
}

// The plain sine in an instrument of its own, in blocks of `block` frames.
class PlainSineInstrument : public host_test::HostedInstrument {
 public:
  explicit PlainSineInstrument(int block) : HostedInstrument(kRate, block, 120.0) {
    if (Loaded()) PlainSine(host);
  }
};

class InstrumentSoundTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(kv.Loaded()); }
  host_test::Channels Render(std::int64_t frames) { return kv.Render(frames); }
  // A note event at an absolute frame.
  void Note(std::int64_t frame, int note, int velocity) { host.Schedule(NoteEvent(frame, note, velocity)); }
  PlainSineInstrument kv{256};
  VstHost& host = kv.host;
};

// Frequency of a steady tone over count frames from begin.
double StrongestFrequency(const std::vector<double>& x, std::size_t begin, std::size_t count) {
  return RisingCrossingHz(x, begin, begin + count, kRate);
}

}  // namespace

TEST_F(InstrumentSoundTest, KeysPlayTheirPitch) {
  // Note 57 is 440 Hz (note 60 reads "C5", 523.25 Hz).
  for (auto [note, hz] : {std::pair{57, 440.0}, std::pair{45, 220.0}, std::pair{64, 659.26}}) {
    host.ClearSchedule();
    const std::int64_t start = host.SamplePosition();
    Note(start + 10, note, 100);
    Note(start + 30000, note, 0);
    const auto out = Render(30000);
    EXPECT_GT(Peak(out[0]), 0.01) << note;
    EXPECT_NEAR(StrongestFrequency(out[0], 4000, 8192), hz, 3.0) << note;
    Render(44100);  // let the release finish
  }
}

TEST_F(InstrumentSoundTest, ANoteSoundsTheSameWhereverItFallsInTheHostBlock) {
  const auto take = [&](int offset) {
    PlainSineInstrument h(256);
    EXPECT_TRUE(h.Loaded());
    h.host.Schedule(NoteEvent(512 + offset, 45, 110));
    const auto out = h.Render(512 + offset + 6000);
    return std::vector<double>(out[0].begin() + 512 + offset, out[0].end());
  };
  const auto a = take(0);
  const auto b = take(37);
  ASSERT_EQ(a.size(), b.size());
  double worst = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::fabs(a[i] - b[i]));
  EXPECT_LT(worst, 1e-6);  // only the output smoothers, still settling from start-up, differ
  EXPECT_GT(Peak(a), 0.01);
}

TEST_F(InstrumentSoundTest, SixtyFifthNoteIsDroppedAndSilenceReturns) {
  host.SetParameter(P::kVolumeEnvelopeRelease, 0.0f);  // instant release
  for (int k = 0; k < 65; ++k) Note(k, 20 + k, 100);
  Render(2048);
  const auto before = Render(2048);
  host.ClearSchedule();
  Note(host.SamplePosition(), 20 + 64, 0);  // the dropped note's release changes nothing
  const auto after = Render(2048);
  EXPECT_GT(Peak(after[0]), 0.0);
  for (int k = 0; k < 64; ++k) Note(host.SamplePosition(), 20 + k, 0);
  Render(44100);
  const auto silent = Render(4096);
  EXPECT_EQ(Peak(silent[0]), 0.0);
  EXPECT_EQ(Peak(silent[1]), 0.0);
}

TEST_F(InstrumentSoundTest, PitchBendReachesItsTargetAndReturns) {
  host.SetParameter(P::kPitchBendRange, 1.0f / 6.0f);  // 2 semitones
  Note(0, 57, 100);
  Render(8192);
  host.ClearSchedule();
  const std::int64_t now = host.SamplePosition();
  host.Schedule(ScheduledEvent{now, 0xE0, 0x7F, 0x7F});  // full up: +2 semitones
  const auto bent = Render(16384);
  EXPECT_NEAR(StrongestFrequency(bent[0], 8192, 8192), 440.0 * std::pow(2.0, 2.0 * 8191.0 / 8192.0 / 12.0), 3.0);
  host.Schedule(ScheduledEvent{host.SamplePosition(), 0xE0, 0x00, 0x40});
  const auto back = Render(16384);
  EXPECT_NEAR(StrongestFrequency(back[0], 8192, 8192), 440.0, 3.0);
}

namespace {

// Overlapping notes with their note ons and note offs at frames that fall anywhere in a block.
host_test::Channels PlayNotesInBlocksOf(int blockFrames, int program) {
  host_test::HostedInstrument kv(kRate, blockFrames, 120.0);
  EXPECT_TRUE(kv.Loaded());
  VstHost& h = kv.host;
  h.SetProgram(program);
  // No note starts soon after a note off: which voice a note takes depends on when a released
  // voice is found free, once per block, and a voice's own smoothers persist from note to note.
  const ScheduledEvent events[] = {{1000, 0x90, 48, 100}, {5421, 0x90, 55, 90},
                                   {8007, 0x90, 60, 120}, {9813, 0x80, 48, 0},
                                   {17333, 0x80, 55, 0},  {21500, 0x80, 60, 0},
                                   {60001, 0x90, 48, 70}, {60777, 0x80, 48, 0}};
  for (const ScheduledEvent& e : events) h.Schedule(e);
  return kv.Render(80000);
}

}  // namespace

// A note off acts at its own frame, as a note on does, so the host's block size changes nothing.
TEST(InstrumentBlockSizes, TheSameNotesSoundTheSameInBlocksOf32_512And4096Frames) {
  // A plain lead, an echoing saw lead, a pad and a pluck: nothing in them follows the block, so
  // the renders are the same to the bit.
  for (int program : {127, 100, 94, 82}) {
    const auto reference = PlayNotesInBlocksOf(512, program);
    ASSERT_GT(Peak(reference[0]), 0.01) << program;
    for (int block : {32, 4096}) {
      const auto other = PlayNotesInBlocksOf(block, program);
      double worst = 0.0;
      for (std::size_t c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < reference[c].size(); ++i)
          worst = std::max(worst, std::fabs(reference[c][i] - other[c][i]));
      EXPECT_EQ(worst, 0.0) << "program " << program << ", blocks of " << block;
    }
  }
}

TEST(InstrumentNoteOff, ANoteReleasedAtFrame300OfABlockStartsItsReleaseThere) {
  const std::int64_t offAt = 4 * 512 + 300;
  const auto take = [&](bool release) {
    PlainSineInstrument h(512);
    EXPECT_TRUE(h.Loaded());
    h.host.SetParameter(P::kVolumeEnvelopeRelease, 0.05f);
    h.host.Schedule(NoteEvent(100, 57, 100));
    if (release) h.host.Schedule(NoteEvent(offAt, 57, 0));
    return h.Render(8 * 512)[0];
  };
  const auto held = take(false);
  const auto released = take(true);
  const auto at = static_cast<std::size_t>(offAt);
  // Up to the note off's own frame the two are one sound; the frame after it is the first
  // release step, and the release then keeps falling.
  for (std::size_t i = 0; i <= at; ++i) ASSERT_EQ(held[i], released[i]) << i;
  EXPECT_NE(held[at + 1], released[at + 1]);
  EXPECT_LT(Peak(released, at + 600, at + 1200), 0.5 * Peak(held, at + 600, at + 1200));
}
