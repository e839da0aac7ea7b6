// Messages waiting for delivery, sorted by frame offset; equal offsets keep their arrival order.
#pragma once

#include "platform/iplug/MidiMessage.h"

class MidiMessageQueue {
 public:
  // Messages beyond this many are dropped rather than growing the queue without bound.
  static constexpr int kMaxCapacity = 1 << 16;

  explicit MidiMessageQueue(int capacity = 1024);
  ~MidiMessageQueue();
  MidiMessageQueue(const MidiMessageQueue&) = delete;
  MidiMessageQueue& operator=(const MidiMessageQueue&) = delete;

  // Files a message at its place in time order. When the queue cannot make room the message is
  // dropped, except a note-off: it takes the place of the oldest waiting note-on or controller,
  // so that no note is left hanging.
  void Insert(const MidiMessage* message);
  // Offsets past lastFrame become lastFrame: every message belongs to the block it came with.
  void LimitOffsets(int lastFrame);

  // Moves the waiting messages to the start of the block (front becomes 0).
  void Compact();
  // Makes the offsets of the waiting messages relative to a block that starts frames later.
  void ShiftOffsets(int frames);
  // Follows the host's block size: growth step and capacity rounded up to multiples of 512.
  void ResizeForBlock(int blockSize);

  bool Empty() const { return m_Front == m_Back; }
  int Count() const { return m_Back - m_Front; }
  const MidiMessage& Front() const { return m_Block[m_Front]; }
  void PopFront() { ++m_Front; }
  const MidiMessage& At(int i) const { return m_Block[m_Front + i]; }

  int Capacity() const { return m_Capacity; }
  int GrowthStep() const { return m_GrowthStep; }
  int FrontIndex() const { return m_Front; }
  int BackIndex() const { return m_Back; }

 private:
  bool Reallocate(int capacity);
  // Removes the oldest waiting note-on or controller; false when there is none.
  bool DropOldestNoteOnOrController();

  MidiMessage* m_Block = nullptr;
  int m_Capacity = 0;
  int m_GrowthStep = 1024;
  int m_Front = 0;
  int m_Back = 0;
};
