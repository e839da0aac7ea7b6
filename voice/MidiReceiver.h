// Holds the time-ordered MIDI queue and delivers each message to its listeners at its frame,
// keeping track of which keys are down. All notes off and all sound off (controllers 123 and
// 120, any channel, any value) end every held key as its own note off would, before the
// controller goes to its listeners; a host's panic must leave no key marked down.
#pragma once

#include <cstdint>

#include "platform/iplug/MidiMessageQueue.h"

class MidiReceiver {
 public:
  template <typename Signature>
  struct Delegate {
    void* object = nullptr;
    Signature* function = nullptr;
  };
  using NoteOnFn = void(void* object, int note, int velocity, int offset);
  using NoteOffFn = void(void* object, int note, int velocity);
  using ControlChangeFn = void(void* object, int offset, int controller, double value);
  using PitchBendFn = void(void* object, int offset, double value);

  static constexpr int kMaxListeners = 4;
  static constexpr int kAllSoundOff = 120;  // controller numbers
  static constexpr int kAllNotesOff = 123;

  template <typename Signature>
  struct ListenerSet {
    Delegate<Signature> items[kMaxListeners];
    int count = 0;
    void Add(void* object, Signature* function) {
      if (count < kMaxListeners && function) items[count++] = {object, function};
    }
  };

  MidiMessageQueue& Queue() { return m_Queue; }
  const MidiMessageQueue& Queue() const { return m_Queue; }

  // Delivers the messages due at the current frame, then moves to the next frame. Most frames
  // have nothing waiting: that test stays inline in the frame loop.
  void Advance() {
    if (!m_Queue.Empty()) DeliverDue();
    ++m_Frame;
  }
  // After a block: the undelivered messages move to the start with offsets made relative to the
  // next block, and the frame counter returns to 0.
  void EndBlock(int frames);

  bool IsKeyDown(int note) const { return note >= 0 && note < 128 && m_KeyDown[note] != 0; }
  int HeldKeyCount() const { return m_HeldKeys; }
  std::uint32_t FrameCounter() const { return m_Frame; }

  ListenerSet<NoteOnFn> noteOn;
  ListenerSet<NoteOffFn> noteOff;
  ListenerSet<PitchBendFn> pitchBend;
  ListenerSet<ControlChangeFn> controlChange;

 private:
  void DeliverDue();
  // A note off to the listeners for every key that is down, lowest key first.
  void ReleaseHeldKeys();

  MidiMessageQueue m_Queue{1024};
  int m_HeldKeys = 0;
  std::uint8_t m_KeyDown[128] = {};
  std::uint32_t m_Frame = 0;
};
