// MIDI as hosts really send it: events far in the future (or with garbage offsets) belong to
// the block they arrive with, and a flood of them never keeps a note-off out.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "harness/VstHost.h"

using harness::VstHost;

namespace {

constexpr int kBlock = 256;

// A held note of this tone stays above this level; after its note-off and a few blocks of
// release its tail is far below it.
constexpr double kHeldLevel = 0.1;
constexpr double kReleasedLevel = 0.01;

// The start-up program turned into a held tone: full sustain, a short release, no click.
class HeldTone {
 public:
  HeldTone() {
    loaded = host.Load(KV_PLUGIN_PATH);
    host.SetTempo(0.0);
    host.Start(44100.0, kBlock);
    for (auto [index, value] : {std::pair{65, 1.0f}, {72, 1.0f}, {84, 0.0f}, {88, 0.0f}, {66, 0.0f}})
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
  VstHost host;
  bool loaded = false;
};

}  // namespace

TEST(MidiIntakeHostTest, AnOffsetAtOrPastTheBlocksEndPlaysAtItsLastFrame) {
  for (int delta : {INT_MAX, kBlock, 100000}) {
    HeldTone tone;
    ASSERT_TRUE(tone.loaded) << tone.host.LastError();
    tone.Send({HeldTone::Event(delta, 0x90, 48, 110)});
    EXPECT_EQ(tone.BlockPeak(0, kBlock - 1), 0.0) << delta;
    EXPECT_GT(tone.PeakOverBlocks(4), kHeldLevel) << delta << ": the note did not start";
    tone.Send({HeldTone::Event(delta, 0x80, 48, 0)});
    EXPECT_LT(tone.TailAfterRelease(), kReleasedLevel) << delta << ": the note-off did not arrive";
  }
}

TEST(MidiIntakeHostTest, AFloodOfFarFutureEventsLeavesNoNoteHanging) {
  HeldTone tone;
  ASSERT_TRUE(tone.loaded) << tone.host.LastError();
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
