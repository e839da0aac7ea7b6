// The 128 programs the instrument ships with, in menu order: kicks and bass drums, drum and
// effect sounds, basses, string and wind instruments, pads and synthesiser sounds.
#pragma once

#include <vector>

#include "presets/VstXSynthProgram.h"

inline constexpr int kFactoryProgramCount = 128;

// Builds every program over the defaults (or over the program it is based on). Each record's
// slot 160 holds the transpose ratio of its "GlobalTranspose" value.
std::vector<Quarnholt::VstXSynthProgram> BuildFactoryPresets();
