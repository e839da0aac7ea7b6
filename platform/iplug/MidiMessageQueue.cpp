/*
 * Holds pending MIDI messages sorted by frame offset in one array with a front and back index.
 * Insert keeps the order, and when the array is full it compacts, grows by a step or, for a
 * note-off, drops the oldest note-on or controller. ResizeForBlock resets the capacity to a
 * multiple of 512 sized for the host block.
 */
#include "platform/iplug/MidiMessageQueue.h"

#include <algorithm>
#include <new>

MidiMessageQueue::MidiMessageQueue(int capacity) {
  m_GrowthStep = capacity;
  // A capacity of zero or less, or a failed allocation, leaves the queue with capacity 0.
  if (capacity > 0 && Reallocate(capacity)) return;
  m_Capacity = 0;
}

MidiMessageQueue::~MidiMessageQueue() { delete[] m_Block; }

bool MidiMessageQueue::Reallocate(int capacity) {
  auto* block = new (std::nothrow) MidiMessage[capacity];
  if (!block) return false;
  const int waiting = m_Back - m_Front;
  std::copy(m_Block + m_Front, m_Block + m_Back, block);
  delete[] m_Block;
  m_Block = block;
  m_Capacity = capacity;
  m_Front = 0;
  m_Back = waiting;
  return true;
}

void MidiMessageQueue::Compact() {
  if (m_Front <= 0) return;
  std::copy(m_Block + m_Front, m_Block + m_Back, m_Block);
  m_Back -= m_Front;
  m_Front = 0;
}

namespace {

bool IsNoteOff(const MidiMessage& m) {
  return m.Kind() == 8 || (m.Kind() == 9 && m.data2 == 0);
}

}  // namespace

bool MidiMessageQueue::DropOldestNoteOnOrController() {
  for (int i = m_Front; i < m_Back; ++i) {
    const MidiMessage& m = m_Block[i];
    if ((m.Kind() == 9 && m.data2 != 0) || m.Kind() == 11) {
      std::copy(m_Block + i + 1, m_Block + m_Back, m_Block + i);
      --m_Back;
      return true;
    }
  }
  return false;
}

void MidiMessageQueue::Insert(const MidiMessage* message) {
  if (!message) return;
  if (m_Back >= m_Capacity) {
    if (m_Front > 0) {
      Compact();
    } else {
      // Rounds up to the next multiple of the step, e.g. capacity 700 and step 512 give 700 + 512
      // - 188 = 1024.
      const int grown = m_GrowthStep > 0 ? m_Capacity + m_GrowthStep - m_Capacity % m_GrowthStep : 0;
      const bool room = m_GrowthStep > 0 && grown <= kMaxCapacity && Reallocate(grown);
      // When the queue cannot grow, a note-off takes the place of the oldest note-on or
      // controller; any other message is dropped.
      if (!room && !(IsNoteOff(*message) && DropOldestNoteOnOrController())) return;
    }
  }
  int at = m_Back;
  // The new message goes after any existing ones with an equal offset, so messages for the same
  // frame keep their arrival order.
  if (m_Back > m_Front && message->offset < m_Block[m_Back - 1].offset) {
    at = m_Front;
    for (int i = m_Back - 2; i >= m_Front; --i) {
      if (m_Block[i].offset <= message->offset) {
        at = i + 1;
        break;
      }
    }
    std::copy_backward(m_Block + at, m_Block + m_Back, m_Block + m_Back + 1);
  }
  m_Block[at] = *message;
  ++m_Back;
}

void MidiMessageQueue::LimitOffsets(int lastFrame) {
  // The queue is sorted, so the offsets past lastFrame are the last ones and stay in order.
  for (int i = m_Back - 1; i >= m_Front && m_Block[i].offset > lastFrame; --i) m_Block[i].offset = lastFrame;
}

void MidiMessageQueue::ShiftOffsets(int frames) {
  for (int i = m_Front; i < m_Back; ++i) m_Block[i].offset -= frames;
}

void MidiMessageQueue::ResizeForBlock(int blockSize) {
  Compact();
  if (blockSize <= 0 && m_Back == 0) return;
  // Example: blockSize 1000 rounds to 1024, and 0 rounds to 512. The capacity never falls below
  // the number of waiting messages.
  const auto roundUp = [](int n) { return ((std::max(n, 1) + 511) / 512) * 512; };
  const int step = std::min(roundUp(blockSize), kMaxCapacity);
  const int capacity = m_Back > step ? roundUp(m_Back) : step;
  m_GrowthStep = step;
  if (capacity != m_Capacity) Reallocate(capacity);
}
