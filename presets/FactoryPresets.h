// The 128 programs the instrument ships with, in menu order: kicks and bass drums, drum and
// effect sounds, basses, string and wind instruments, pads and synthesiser sounds.
#pragma once

#include <string>
#include <vector>

#include "base/ProgramValues.h"
#include "platform/iplug/StateChunk.h"
#include "presets/VstXSynthProgram.h"

inline constexpr int kFactoryProgramCount = 128;

// Builds every program over the defaults (or over the program it is based on). Each record's
// slot 160 holds the transpose ratio of its "GlobalTranspose" value.
std::vector<Quarnholt::VstXSynthProgram> BuildFactoryPresets();

// The factory programs as an instance stores them in its program slots.
struct FactoryState {
  std::string name;
  StateChunk state;  // the count of doubles (int32), then the doubles of BuildStateVector
};

struct FactoryStates {
  std::vector<FactoryState> programs;  // kFactoryProgramCount, in menu order
  ProgramValues startValues;           // program 0's record: the start-up sound
};

// Built once for the process on first use (thread-safe) and never changed afterwards: every
// instance reads the same states until it writes a slot of its own.
const FactoryStates& SharedFactoryStates();
