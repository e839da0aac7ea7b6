/*
 * Checks the MIDI message queue through its public calls. Insert keeps messages ordered by offset
 * with ties in arrival order, and a full queue first moves waiting messages to the front before it
 * grows. ResizeForBlock sets capacity and growth step from the block size. At its largest, the
 * queue keeps note-offs by giving up older messages, and LimitOffsets pulls late offsets back to a
 * given frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/iplug/MidiMessageQueue.h"

namespace {

// Builds a note-on whose data1 serves as an id, so drained pairs show which message landed where.
MidiMessage Msg(int offset, int data1) {
  MidiMessage m;
  m.offset = offset;
  m.status = 0x90;
  m.data1 = static_cast<std::uint8_t>(data1);
  m.data2 = 100;
  return m;
}

// Empties the queue front to back, recording (offset, data1) pairs.
std::vector<std::pair<int, int>> Drain(MidiMessageQueue& q) {
  std::vector<std::pair<int, int>> out;
  while (!q.Empty()) {
    out.emplace_back(q.Front().offset, q.Front().data1);
    q.PopFront();
  }
  return out;
}

}  // namespace

TEST(MidiMessageQueueTest, SortsByOffsetKeepingArrivalOrder) {
  MidiMessageQueue q(1024);
  // Ids 2 and 3 share offset 2 and ids 1 and 5 share offset 5; the expected order keeps each pair
  // as inserted.
  for (auto [offset, id] : std::vector<std::pair<int, int>>{{5, 1}, {2, 2}, {2, 3}, {0, 4}, {5, 5}}) {
    const MidiMessage m = Msg(offset, id);
    q.Insert(&m);
  }
  EXPECT_EQ(Drain(q), (std::vector<std::pair<int, int>>{{0, 4}, {2, 2}, {2, 3}, {5, 1}, {5, 5}}));
}

TEST(MidiMessageQueueTest, FullQueueCompactsBeforeGrowing) {
  MidiMessageQueue q(4);
  for (int i = 0; i < 4; ++i) {
    const MidiMessage m = Msg(i, i);
    q.Insert(&m);
  }
  // Two pops leave two messages at front index 2 with the buffer's end reached; the next insert
  // moves them to index 0 instead of growing, so capacity stays 4.
  q.PopFront();
  q.PopFront();
  const MidiMessage m = Msg(9, 9);
  q.Insert(&m);
  EXPECT_EQ(q.Capacity(), 4);
  EXPECT_EQ(q.FrontIndex(), 0);
  EXPECT_EQ(Drain(q), (std::vector<std::pair<int, int>>{{2, 2}, {3, 3}, {9, 9}}));
}

TEST(MidiMessageQueueTest, GrowsByWholeSteps) {
  MidiMessageQueue q(4);
  // The fifth insert finds nothing popped to reclaim, so capacity grows from 4 to 8.
  for (int i = 0; i < 5; ++i) {
    const MidiMessage m = Msg(i, i);
    q.Insert(&m);
  }
  EXPECT_EQ(q.Capacity(), 8);
  EXPECT_EQ(q.Count(), 5);
}

TEST(MidiMessageQueueTest, FollowsBlockSizeInMultiplesOf512) {
  // Pairs are block size and expected capacity: 100 rounds up to 512 and 1500 to 1536, three 512s.
  const std::pair<int, int> cases[] = {{100, 512}, {1024, 1024}, {1500, 1536}, {512, 512}};
  for (auto [block, expected] : cases) {
    MidiMessageQueue q(1024);
    q.ResizeForBlock(block);
    EXPECT_EQ(q.Capacity(), expected) << block;
    EXPECT_EQ(q.GrowthStep(), expected) << block;
  }
  MidiMessageQueue q(1024);
  // A block size of 0 leaves the capacity as constructed.
  q.ResizeForBlock(0);
  EXPECT_EQ(q.Capacity(), 1024);
}

TEST(MidiMessageQueueTest, ResizeKeepsWaitingMessages) {
  MidiMessageQueue q(1024);
  for (int i = 0; i < 700; ++i) {
    const MidiMessage m = Msg(i, i % 128);
    q.Insert(&m);
  }
  q.PopFront();
  // The block alone would need 512, but the capacity also covers the messages still waiting.
  q.ResizeForBlock(100);
  EXPECT_EQ(q.Capacity(), 1024);  // 699 waiting, rounded up to 512s
  EXPECT_EQ(q.Count(), 699);
  EXPECT_EQ(q.Front().offset, 1);
}

TEST(MidiMessageQueueTest, AFullQueueStillTakesNoteOffsInPlaceOfTheOldestNoteOnOrController) {
  const auto make = [](int status, int data1, int data2) {
    MidiMessage m;
    m.offset = 7;
    m.status = static_cast<std::uint8_t>(status);
    m.data1 = static_cast<std::uint8_t>(data1);
    m.data2 = static_cast<std::uint8_t>(data2);
    return m;
  };
  // The queue at its largest, first a pitch bend (never given up), then a controller, then
  // note-ons.
  const auto fill = [&](MidiMessageQueue& q) {
    const MidiMessage bend = make(0xE0, 0, 64), controller = make(0xB0, 1, 5), on = make(0x90, 60, 100);
    q.Insert(&bend);
    q.Insert(&controller);
    while (q.Count() < MidiMessageQueue::kMaxCapacity) q.Insert(&on);
  };
  struct Case {
    MidiMessage message;
    bool kept;
    int secondStatus;  // what follows the bend afterwards
  };
  const Case cases[] = {
      {make(0x80, 60, 0), true, 0x90},   // note-off: the controller goes
      {make(0x90, 60, 0), true, 0x90},   // note-on of velocity 0 is a note-off
      {make(0x90, 61, 90), false, 0xB0},  // a further note-on is dropped
      {make(0xB0, 7, 1), false, 0xB0},    // so is a controller
  };
  for (const Case& c : cases) {
    MidiMessageQueue q(1024);
    fill(q);
    ASSERT_EQ(q.Count(), MidiMessageQueue::kMaxCapacity);
    // Every message here has offset 7, so a kept one lands last; At(1) shows whether the
    // controller was given up.
    q.Insert(&c.message);
    EXPECT_EQ(q.Count(), MidiMessageQueue::kMaxCapacity);
    const MidiMessage& last = q.At(q.Count() - 1);
    EXPECT_EQ(last.status == c.message.status && last.data1 == c.message.data1, c.kept)
        << int(c.message.status);
    EXPECT_EQ(q.At(0).status, 0xE0);
    EXPECT_EQ(q.At(1).status, c.secondStatus) << int(c.message.status);
  }
  // With only note-ons left to give up, a second note-off takes the oldest one.
  MidiMessageQueue q(1024);
  fill(q);
  const MidiMessage off = make(0x80, 60, 0);
  // The first note-off replaces the controller; the second finds only note-ons after the bend and
  // replaces the oldest.
  q.Insert(&off);
  q.Insert(&off);
  EXPECT_EQ(q.Count(), MidiMessageQueue::kMaxCapacity);
  EXPECT_EQ(q.At(q.Count() - 2).status, 0x80);
  EXPECT_EQ(q.At(q.Count() - 1).status, 0x80);
}

TEST(MidiMessageQueueTest, OffsetsPastTheBlocksLastFrameAreBroughtToIt) {
  MidiMessageQueue q(1024);
  for (auto [offset, id] : std::vector<std::pair<int, int>>{{3, 1}, {2147483647, 2}, {63, 3}, {64, 4}, {900, 5}}) {
    const MidiMessage m = Msg(offset, id);
    q.Insert(&m);
  }
  // Offsets 64, 900 and 2147483647 become 63. Id 2 stays last, so clamped messages keep the order
  // their original offsets gave them.
  q.LimitOffsets(63);
  EXPECT_EQ(Drain(q), (std::vector<std::pair<int, int>>{{3, 1}, {63, 3}, {63, 4}, {63, 5}, {63, 2}}));
}
