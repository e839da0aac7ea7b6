/*
 * Tests how MidiReceiver hands queued MIDI messages to the callbacks registered on its noteOn,
 * noteOff, pitchBend and controlChange lists. A Recorder logs each callback as text together with
 * the receiver's frame counter at that moment, so both the order and the frame of delivery compare
 * as strings. Send queues a message at a frame offset. Block calls Advance once per frame and then
 * EndBlock, which is how the tests move from block to block.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "voice/MidiReceiver.h"

namespace {

struct Recorder {
  std::vector<std::string> log;
  std::uint32_t* frame = nullptr;
  const MidiReceiver* receiver = nullptr;

  // Each entry reads "what note value @frame", e.g. "on 60 100 @5".
  void Note(const char* what, int note, int value) {
    log.push_back(std::string(what) + " " + std::to_string(note) + " " + std::to_string(value) +
                  " @" + std::to_string(receiver->FrameCounter()));
  }
};

void OnNoteOn(void* o, int note, int velocity, int) { static_cast<Recorder*>(o)->Note("on", note, velocity); }
void OnNoteOff(void* o, int note, int velocity) { static_cast<Recorder*>(o)->Note("off", note, velocity); }
// The bend value is scaled by 8192, so a full bend down logs −8192 and the centre logs 0.
void OnBend(void* o, int, double value) { static_cast<Recorder*>(o)->Note("bend", 0, static_cast<int>(value * 8192)); }
void OnCc(void* o, int, int controller, double value) {
  static_cast<Recorder*>(o)->Note("cc", controller, static_cast<int>(value * 127));
}

class MidiReceiverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rec.receiver = &rx;
    rx.noteOn.Add(&rec, &OnNoteOn);
    rx.noteOff.Add(&rec, &OnNoteOff);
    rx.pitchBend.Add(&rec, &OnBend);
    rx.controlChange.Add(&rec, &OnCc);
  }
  // The status high nibble picks the kind (0x9 note on, 0x8 note off, 0xB controller, 0xE bend),
  // and the low nibble is the channel.
  void Send(int offset, int status, int d1, int d2) {
    MidiMessage m;
    m.offset = offset;
    m.status = static_cast<std::uint8_t>(status);
    m.data1 = static_cast<std::uint8_t>(d1);
    m.data2 = static_cast<std::uint8_t>(d2);
    rx.Queue().Insert(&m);
  }
  void Block(int frames) {
    for (int i = 0; i < frames; ++i) rx.Advance();
    rx.EndBlock(frames);
  }
  MidiReceiver rx;
  Recorder rec;
};

}  // namespace

// Messages are queued out of order but delivered by offset, and those sharing an offset keep their
// insertion order. Offset 70 arrives in the second block at frame 70 − 64 = 6, so the frame
// counter restarts each block.
TEST_F(MidiReceiverTest, DeliversAtTheMessagesFrameAcrossBlocks) {
  Send(5, 0x90, 60, 100);
  Send(2, 0x91, 62, 90);
  Send(2, 0x80, 62, 0);
  Send(70, 0x80, 60, 0);  // lies in the second block of 64
  Block(64);
  EXPECT_EQ(rec.log, (std::vector<std::string>{"on 62 90 @2", "off 62 0 @2", "on 60 100 @5"}));
  rec.log.clear();
  Block(64);
  EXPECT_EQ(rec.log, (std::vector<std::string>{"off 60 0 @6"}));
  EXPECT_EQ(rx.HeldKeyCount(), 0);
}

TEST_F(MidiReceiverTest, KeyTableRules) {
  Send(0, 0x90, 60, 100);
  Send(0, 0x90, 60, 110);  // key already down: ignored
  Send(1, 0x90, 60, 0);    // velocity 0 releases
  Send(1, 0x80, 61, 0);    // key not down: nothing
  Send(2, 0xB0, 7, 127);   // controllers carry no key
  Send(2, 0xE0, 0, 0);     // full bend down
  Send(2, 0xE0, 0, 64);    // centre
  Block(4);
  // The 14-bit bend value minus 8192 gives the logged number: (0, 0) is 0 − 8192 = −8192, and (0,
  // 64) is 64 × 128 − 8192 = 0.
  EXPECT_EQ(rec.log, (std::vector<std::string>{"on 60 100 @0", "off 60 0 @1", "cc 7 127 @2",
                                               "bend 0 -8192 @2", "bend 0 0 @2"}));
  EXPECT_FALSE(rx.IsKeyDown(60));
  // Keys outside 0..127 report not down.
  EXPECT_FALSE(rx.IsKeyDown(-1));
  EXPECT_FALSE(rx.IsKeyDown(128));
}

TEST_F(MidiReceiverTest, AllNotesOffAndAllSoundOffEndEveryHeldKeyOnAnyChannel) {
  struct Case {
    int status, controller;
    bool endsKeys;
  };
  // Controllers 123 and 120 end held keys on any channel, whether sent on 0xB0, 0xB9 or 0xB3.
  // Controllers 121, 64, 7 and 124 only pass through as a controller change.
  const Case cases[] = {
      {0xB0, 123, true}, {0xB9, 123, true}, {0xB3, 120, true},
      {0xB0, 121, false}, {0xB0, 64, false}, {0xB0, 7, false}, {0xB0, 124, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.controller);
    MidiReceiver receiver;
    Recorder recorder;
    recorder.receiver = &receiver;
    receiver.noteOn.Add(&recorder, &OnNoteOn);
    receiver.noteOff.Add(&recorder, &OnNoteOff);
    receiver.controlChange.Add(&recorder, &OnCc);
    auto send = [&](int offset, int status, int d1, int d2) {
      MidiMessage m{offset, static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(d1),
                    static_cast<std::uint8_t>(d2)};
      receiver.Queue().Insert(&m);
    };
    send(0, 0x90, 64, 100);
    send(0, 0x92, 60, 90);
    send(1, 0x80, 64, 0);  // released before the controller: no second note off
    // Queued after the offset-1 message but delivered at frame 0.
    send(0, 0x90, 67, 80);
    send(3, c.status, c.controller, 0);
    send(3, 0x90, 60, 70);  // after a panic the key plays again at once
    for (int i = 0; i < 5; ++i) receiver.Advance();
    receiver.EndBlock(5);
    // Note-offs for held keys come before the controller's own callback, and a key already
    // released (64) gets none.
    std::vector<std::string> expected = {"on 64 100 @0", "on 60 90 @0", "on 67 80 @0",
                                         "off 64 0 @1"};
    if (c.endsKeys) {
      expected.insert(expected.end(), {"off 60 0 @3", "off 67 0 @3"});
    }
    expected.push_back("cc " + std::to_string(c.controller) + " 0 @3");
    if (c.endsKeys) expected.push_back("on 60 70 @3");
    EXPECT_EQ(recorder.log, expected);
    // After a panic only key 60, played again, is held; otherwise 60 and 67 are both still down.
    EXPECT_EQ(receiver.HeldKeyCount(), c.endsKeys ? 1 : 2);
    EXPECT_EQ(receiver.IsKeyDown(67), !c.endsKeys);
  }
}
