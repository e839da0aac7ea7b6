// The audition button: a press asks the next block to stop the audition note and start it again
// (the right button only stops it). The request is a hand-off to the audio thread, taken there
// once with an exchange, so two presses before a block give one audition with the later mode.
#pragma once

#include <atomic>

#include "platform/iplug/IContactControl.h"

class KromVelto;

class IQhPlayButton : public IContactControl {
 public:
  static constexpr int kAuditionNote = 48;
  enum Mode : int { kNone = 0, kNoteOff = 1, kNoteOffThenOn = 2 };

  IQhPlayButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap);
  ~IQhPlayButton() override = default;

  void MousePressed(int x, int y, MouseState* mouse) override;

  // Audio thread: the pending note (0 for none), cleared as it is taken, and its mode.
  int TakeAuditionNote(int* mode);
  int PendingNote() const { return m_Note.load(std::memory_order_acquire); }

 private:
  KromVelto* m_Plugin;
  std::atomic<int> m_Note{0};
  std::atomic<int> m_Mode{kNone};
};
