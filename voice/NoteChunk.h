// The voice's chunk planner (Note::TickFrames, Note::TickFramesTogether): a stretch of up to 256
// ticks made oscillator by oscillator instead of frame by frame. The pitch of every frame comes
// first, then every copy's increments, the phase recurrences side by side in lanes, and the
// values of all frames at once from the stored phases (OscillatorRun); what the lanes cannot take
// runs through the per-frame tick's own code (NoteTick.h). The same numbers as Tick.
#pragma once

#include <cstdint>

#include "voice/Note.h"

namespace Quarnholt {

// A stretch of ticks between its set-up and its values: every phase recurrence that runs in
// lanes has a slot (its increments, its phases, its start and end phase), taken in order, the
// sub-oscillator first, so the chains are the first `chains` slots. A chain whose increment
// stays the same through the stretch (no bend, pitch at rest: the usual case) keeps it in
// steadyIncrement; its increments are only written out when another chain needs them.
struct Note::TickPlan {
  static constexpr int kChains = 8;
  static constexpr int kFrames = 256;
  double increment[kChains][kFrames];
  double phase[kChains][kFrames];
  double chainPhase[kChains];
  double steadyIncrement[kChains];
  bool steady[kChains];
  int chains;
  bool allSteady;
  int firstSlot[kOscillatorCount];
  double lfoTune[kOscillatorCount];
  double lastScale;
  int frames;
  std::uint32_t index;
  int copies;
  bool subChain;
  bool sub;
};

}  // namespace Quarnholt
