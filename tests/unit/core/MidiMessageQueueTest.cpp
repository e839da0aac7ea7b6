/*
 * Tests MidiMessageQueue: messages are kept sorted by sample offset, with arrival order kept among
 * equal offsets, and taken from the front. It also checks how capacity changes when the queue is
 * full or resized for a block size. Msg builds a note-on whose data1 carries an id, and Drain pops
 * everything as (offset, id) pairs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/iplug/MidiMessageQueue.h"

namespace {

MidiMessage Msg(int offset, int data1) {
  MidiMessage m;
  m.offset = offset;
  m.status = 0x90;
  m.data1 = static_cast<std::uint8_t>(data1);
  m.data2 = 100;
  return m;
}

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
  // Ids 2 and 3 share offset 2 and ids 1 and 5 share offset 5; each pair must come out in arrival
  // order.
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
  // Popping two leaves free space before the front; inserting into the full array shifts the
  // waiting messages back to index 0 instead of growing.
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
  // The fifth message overflows a capacity of 4 and adds one step of 4.
  for (int i = 0; i < 5; ++i) {
    const MidiMessage m = Msg(i, i);
    q.Insert(&m);
  }
  EXPECT_EQ(q.Capacity(), 8);
  EXPECT_EQ(q.Count(), 5);
}

TEST(MidiMessageQueueTest, FollowsBlockSizeInMultiplesOf512) {
  // Block sizes round up to a multiple of 512, at least 512, for both capacity and growth step:
  // 1500 becomes 1536, 3 × 512. A block size of 0 leaves the queue as it was.
  const std::pair<int, int> cases[] = {{100, 512}, {1024, 1024}, {1500, 1536}, {512, 512}};
  for (auto [block, expected] : cases) {
    MidiMessageQueue q(1024);
    q.ResizeForBlock(block);
    EXPECT_EQ(q.Capacity(), expected) << block;
    EXPECT_EQ(q.GrowthStep(), expected) << block;
  }
  MidiMessageQueue q(1024);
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
  // A block of 100 asks for 512, but the 699 waiting messages need 1024, and they keep their
  // order.
  q.ResizeForBlock(100);
  EXPECT_EQ(q.Capacity(), 1024);  // 699 waiting, rounded up to 512s
  EXPECT_EQ(q.Count(), 699);
  EXPECT_EQ(q.Front().offset, 1);
}
