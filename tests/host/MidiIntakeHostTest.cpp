// MIDI as hosts really send it: events far in the future (or with garbage offsets) belong to
// the block they arrive with, a flood of them never keeps a note-off out, and a host's panic
// (all notes off, all sound off) ends every note while other controllers change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <tuple>
#include <utility>
#include <vector>

#include "base/ParameterIds.h"
#include "harness/VstHost.h"
#include "tests/host/HostRig.h"
#include "tests/host/SignalMeasures.h"

using host_test::Peak;
using host_test::Rms;
namespace P = ParameterIndex;

namespace {

constexpr int kBlock = 256;

// A held note of this tone stays above this level; after its note-off and a few blocks of
// release its tail is far below it.
constexpr double kHeldLevel = 0.1;
constexpr double kReleasedLevel = 0.01;

// The start-up program turned into a held tone: full sustain, a short release, no click.
class HeldTone : public host_test::HostedInstrument {
 public:
  HeldTone() : HostedInstrument(44100.0, kBlock, 0.0) {
    for (auto [index, value] : {std::pair{P::kVolumeEnvelopeSustain, 1.0f},
                                {P::kFilterEnvelopeSustain, 1.0f},
                                {P::kSubOscClick, 0.0f},
                                {P::kPitchEnvelopeOnOff, 0.0f},
                                {P::kVolumeEnvelopeRelease, 0.0f}})
      host.SetParameter(index, value);
  }
  // Sends the events as one list, the way a host hands over a block's events.
  void Send(const std::vector<vst::VstMidiEvent>& events) {
    // The header, then the pointers; never shorter than the declared record.
    std::vector<vst::VstIntPtr> storage(4 + events.size());
    auto* list = reinterpret_cast<vst::VstEvents*>(storage.data());
    list->numEvents = static_cast<vst::VstInt32>(events.size());
    auto** slots = reinterpret_cast<vst::VstEvent**>(storage.data() + 2);
    for (std::size_t i = 0; i < events.size(); ++i)
      slots[i] = reinterpret_cast<vst::VstEvent*>(const_cast<vst::VstMidiEvent*>(&events[i]));
    host.Dispatch(vst::effProcessEvents, 0, 0, list);
  }
  // Note-off and release, then the tail's peak.
  double TailAfterRelease() {
    PeakOverBlocks(40);
    return PeakOverBlocks(4);
  }
  static vst::VstMidiEvent Event(int deltaFrames, int status, int data1, int data2) {
    vst::VstMidiEvent e{};
    e.type = vst::kVstMidiType;
    e.byteSize = sizeof e;
    e.deltaFrames = deltaFrames;
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = static_cast<char>(data1);
    e.midiData[2] = static_cast<char>(data2);
    return e;
  }
  // Peak of the left channel over frames [from, to) of the next block.
  double BlockPeak(int from = 0, int to = kBlock) {
    EXPECT_TRUE(host.ProcessFloat(kBlock));
    double peak = 0.0;
    for (int i = from; i < to; ++i) peak = std::max(peak, std::fabs(double(host.FloatOutput(0)[i])));
    return peak;
  }
  double PeakOverBlocks(int blocks) {
    double peak = 0.0;
    for (int b = 0; b < blocks; ++b) peak = std::max(peak, BlockPeak());
    return peak;
  }
};

}  // namespace

TEST(MidiIntakeHostTest, AnOffsetAtOrPastTheBlocksEndPlaysAtItsLastFrame) {
  for (int delta : {INT_MAX, kBlock, 100000}) {
    HeldTone tone;
    ASSERT_TRUE(tone.Loaded());
    tone.Send({HeldTone::Event(delta, 0x90, 48, 110)});
    EXPECT_EQ(tone.BlockPeak(0, kBlock - 1), 0.0) << delta;
    EXPECT_GT(tone.PeakOverBlocks(4), kHeldLevel) << delta << ": the note did not start";
    tone.Send({HeldTone::Event(delta, 0x80, 48, 0)});
    EXPECT_LT(tone.TailAfterRelease(), kReleasedLevel) << delta << ": the note-off did not arrive";
  }
}

TEST(MidiIntakeHostTest, AFloodOfFarFutureEventsLeavesNoNoteHanging) {
  HeldTone tone;
  ASSERT_TRUE(tone.Loaded());
  // 70,000 note-ons and controllers, more than the queue holds, then the key's note-off, all far
  // in the future: the note-off still gets in and the note ends.
  std::vector<vst::VstMidiEvent> flood;
  for (int i = 0; i < 70000; ++i)
    flood.push_back(i % 2 ? HeldTone::Event(INT_MAX, 0xB0, 1, i % 128) : HeldTone::Event(INT_MAX, 0x90, 48, 100));
  flood.push_back(HeldTone::Event(INT_MAX, 0x80, 48, 0));
  tone.Send(flood);
  EXPECT_LT(tone.TailAfterRelease(), kReleasedLevel) << "the flooded note is left hanging";

  // The queue is free again: a later note sounds and ends.
  tone.Send({HeldTone::Event(0, 0x90, 55, 110)});
  EXPECT_GT(tone.PeakOverBlocks(4), kHeldLevel);
  tone.Send({HeldTone::Event(0, 0x80, 55, 0)});
  EXPECT_LT(tone.TailAfterRelease(), kReleasedLevel);
}

namespace {

// A held lead (factory program 100) in a fresh instance, with `events` at their frames; both
// channels of the first `frames` frames. The events' frames fall inside host blocks.
constexpr int kLeadProgram = 100;
constexpr std::int64_t kPanicFrame = 22050 + 100;  // half a second in, mid-block

struct Stereo {
  std::vector<double> left, right;
  bool operator==(const Stereo&) const = default;
};

using Settings = std::vector<host_test::Setting>;

Stereo PlayLead(const harness::EventList& events, std::int64_t frames, const Settings& settings = {}) {
  host_test::HostedInstrument lead(44100.0, kBlock, 120.0);
  EXPECT_TRUE(lead.Loaded());
  if (!lead.Loaded()) return {};
  lead.host.SetProgram(kLeadProgram);
  for (auto [index, value] : settings) lead.host.SetParameter(index, value);
  lead.host.Schedule(events);
  const host_test::Channels out = lead.Render(frames);
  return out.size() == 2 ? Stereo{out[0], out[1]} : Stereo{};
}

// The largest step from one sample to the next in [from, to): a click is a step far above the
// sound's own.
double LargestStep(const std::vector<double>& x, std::int64_t from, std::int64_t to) {
  double step = 0.0;
  for (std::int64_t i = from; i < to; ++i) step = std::max(step, std::fabs(x[i] - x[i - 1]));
  return step;
}

std::int64_t Ms(double ms) { return static_cast<std::int64_t>(ms * 44.1); }

}  // namespace

// Events in one list, in the order given (the host keeps that order within a frame).
harness::EventList Joined(std::initializer_list<harness::EventList> parts) {
  harness::EventList events;
  for (const harness::EventList& part : parts) events.insert(events.end(), part.begin(), part.end());
  return events;
}

// A two-note chord on two channels.
const harness::EventList kChord = {{0, 0x90, 60, 100}, {0, 0x93, 67, 90}};

TEST(MidiIntakeHostTest, AllNotesOffEndsEveryHeldNoteAsItsNoteOffDoes) {
  // The same key again a second after the panic.
  const harness::EventList again = {{kPanicFrame + 44100, 0x90, 60, 100},
                                    {kPanicFrame + 66150, 0x80, 60, 0}};
  const std::int64_t frames = kPanicFrame + 88200;
  const Stereo released =
      PlayLead(Joined({kChord, {{kPanicFrame, 0x80, 60, 0}, {kPanicFrame, 0x83, 67, 0}}, again}), frames);
  const Stereo panicked = PlayLead(Joined({kChord, {{kPanicFrame, 0xB5, 123, 0}}, again}), frames);
  ASSERT_EQ(released.left.size(), static_cast<std::size_t>(frames));
  const double held = Rms(released.left, kPanicFrame - Ms(200), kPanicFrame);
  const double tail = Rms(released.left, kPanicFrame + Ms(500), kPanicFrame + Ms(1000));
  ASSERT_GT(held, 0.1);
  ASSERT_LT(tail, held / 10) << "the lead's note-off should end it";
  EXPECT_TRUE(panicked == released)
      << "RMS after all notes off "
      << Rms(panicked.left, kPanicFrame + Ms(500), kPanicFrame + Ms(1000)) << ", after note-offs "
      << tail;
  // The key played again sounds as it did the first time.
  EXPECT_GT(Rms(panicked.left, kPanicFrame + 44100 + Ms(100), kPanicFrame + 44100 + Ms(300)),
            held / 2);
}

TEST(MidiIntakeHostTest, AllSoundOffSilencesTheVoicesWithinAFewMillisecondsWithoutAClick) {
  // The lead without its echoes (all sound off fades the voices, not the delay's repeats of what
  // they played): its effect units ring on a little; with all of them bypassed nothing is left.
  struct Case {
    const char* name;
    Settings settings;
    double leftOfHeldPeak;  // the most that may remain 6 ms after the controller
  };
  const Case cases[] = {
      {"effects on", {{P::kTempoDelayAmount, 0.0f}}, 0.003},  // -50 dB
      {"effects bypassed", {{P::kTempoDelayAmount, 0.0f}, {P::kBypassAllEffects, 1.0f}}, 0.0},
  };
  const std::int64_t again = kPanicFrame + 22050;
  const std::int64_t frames = again + 22050;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Stereo held = PlayLead(kChord, frames, c.settings);
    const Stereo cut = PlayLead(
        Joined({kChord, {{kPanicFrame, 0xB2, 120, 0}, {again, 0x90, 60, 100}}}), frames, c.settings);
    ASSERT_EQ(cut.left.size(), static_cast<std::size_t>(frames));
    for (const auto& [side, h, c2] :
         {std::tuple{"left", &held.left, &cut.left}, {"right", &held.right, &cut.right}}) {
      SCOPED_TRACE(side);
      const std::vector<double>& heard = *c2;
      const double heldPeak = Peak(*h, kPanicFrame - Ms(200), kPanicFrame);
      ASSERT_GT(heldPeak, 0.1);
      EXPECT_TRUE(std::equal(h->begin(), h->begin() + kPanicFrame, heard.begin()))
          << "the sound before the controller changed";
      EXPECT_LE(Peak(heard, kPanicFrame + Ms(6), again), c.leftOfHeldPeak * heldPeak);
      // The fade makes no step larger than the held sound's own; cutting at once would.
      EXPECT_LE(LargestStep(heard, kPanicFrame, kPanicFrame + Ms(10)),
                LargestStep(*h, kPanicFrame - Ms(100), kPanicFrame));
      EXPECT_GT(Rms(heard, again + Ms(100), frames), Rms(*h, again + Ms(100), frames) / 2)
          << "the key should play again";
    }
  }
}

TEST(MidiIntakeHostTest, EveryOtherControllerChangesNothing) {
  // Modulation, volume, pan, sustain pedal, reset all controllers, local control and the mode
  // messages, on several channels, mid-note and mid-block, while held and while releasing.
  harness::EventList controllers;
  std::int64_t frame = 3001;
  for (int controller : {0, 1, 7, 10, 11, 64, 119, 121, 122, 124, 125, 126, 127}) {
    for (int value : {0, 64, 127}) {
      controllers.push_back({frame, static_cast<std::uint8_t>(0xB0 | (controller % 16)),
                             static_cast<std::uint8_t>(controller), static_cast<std::uint8_t>(value)});
      frame += 997;
    }
  }
  const harness::EventList noteOffs = {{24000, 0x80, 60, 0}, {24000, 0x83, 67, 0}};
  const std::int64_t frames = frame + 22050;
  ASSERT_GT(frame, 24000);
  EXPECT_TRUE(PlayLead(Joined({kChord, controllers, noteOffs}), frames) ==
              PlayLead(Joined({kChord, noteOffs}), frames));
}
