/*
 * A press on the user-interface thread stores an audition request in two atomics. The audio thread
 * takes it with TakeAuditionNote.
 */
#include "editor/controls/IQhPlayButton.h"

#include "core/KromVelto.h"

IQhPlayButton::IQhPlayButton(KromVelto* plugin, int x, int y, const BitmapStrip& bitmap)
    : IContactControl(plugin, x, y, -1, bitmap, BlendMode{kBlendSourceOver, 1.0f}), m_Plugin(plugin) {}

void IQhPlayButton::MousePressed(int, int, MouseState* mouse) {
  SetValue(1.0);
  MarkChanged(true);
  // The mode goes first: the block reads the note, then the mode.
  m_Mode.store(mouse && mouse->Right ? kNoteOff : kNoteOffThenOn, std::memory_order_release);
  m_Note.store(kAuditionNote, std::memory_order_release);
}

int IQhPlayButton::TakeAuditionNote(int* mode) {
  // Exchanging with 0 hands the note over once; a later call before another press returns 0.
  const int note = m_Note.exchange(0, std::memory_order_acq_rel);
  // The mode is read but not cleared; it matters only when the returned note is not 0.
  if (mode) *mode = m_Mode.load(std::memory_order_acquire);
  return note;
}
