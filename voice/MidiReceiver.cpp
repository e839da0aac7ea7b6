/*
 * Hands each queued MIDI message whose frame has come to its listener sets, in queue order, and
 * keeps the key-down table and held-key count in step with note on and note off. Advance calls
 * DeliverDue at each frame. EndBlock then compacts the queue and rebases its offsets, so m_Frame
 * always counts from the start of the current block.
 */
#include "voice/MidiReceiver.h"

void MidiReceiver::DeliverDue() {
  while (!m_Queue.Empty()) {
    const MidiMessage m = m_Queue.Front();
    // Offsets of 0 or below are due at once; the first message not yet due ends delivery for this
    // frame and stays at the front.
    if (m.offset > 0 && static_cast<std::uint32_t>(m.offset) > m_Frame) break;
    const int kind = m.Kind();
    // Only note on and note off carry a key; controllers and bends never touch the key table.
    const bool isNote = (kind == 8 || kind == 9) && m.data1 < 128;
    const int note = isNote ? m.data1 : -1;
    // A note on with velocity 0 falls through to the note-off branch. A note on for a key already
    // down is dropped, so listeners never see a duplicate.
    if (kind == 9 && m.data2 != 0) {
      if (isNote && !m_KeyDown[note]) {
        m_KeyDown[note] = 1;
        ++m_HeldKeys;
        for (int i = 0; i < noteOn.count; ++i)
          noteOn.items[i].function(noteOn.items[i].object, note, m.data2, m.offset);
      }
    } else if (isNote) {
      if (m_KeyDown[note]) {
        m_KeyDown[note] = 0;
        --m_HeldKeys;
        for (int i = 0; i < noteOff.count; ++i)
          noteOff.items[i].function(noteOff.items[i].object, note, m.data2);
      }
    } else if (kind == 11) {
      if (m.data1 == kAllNotesOff || m.data1 == kAllSoundOff) ReleaseHeldKeys();
      for (int i = 0; i < controlChange.count; ++i)
        controlChange.items[i].function(controlChange.items[i].object, m.offset, m.data1,
                                        m.data2 / 127.0);
    } else if (kind == 14) {
      // data1 holds the low seven bits and data2 the high: data2 64, data1 0 gives 0; data2 0,
      // data1 0 gives -1; data2 127, data1 127 gives 8191/8192.
      const double value = ((m.data2 - 64) * 128 + m.data1) / 8192.0;
      for (int i = 0; i < pitchBend.count; ++i)
        pitchBend.items[i].function(pitchBend.items[i].object, m.offset, value);
    }
    m_Queue.PopFront();
  }
}

void MidiReceiver::ReleaseHeldKeys() {
  // The loop stops as soon as the held-key count reaches 0, so a few held keys need no full
  // 128-key scan.
  for (int note = 0; note < 128 && m_HeldKeys > 0; ++note) {
    if (!m_KeyDown[note]) continue;
    m_KeyDown[note] = 0;
    --m_HeldKeys;
    for (int i = 0; i < noteOff.count; ++i) noteOff.items[i].function(noteOff.items[i].object, note, 0);
  }
}

void MidiReceiver::EndBlock(int frames) {
  m_Queue.Compact();
  m_Queue.ShiftOffsets(frames);
  m_Frame = 0;
}
