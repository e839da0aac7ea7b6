// The instrument's one integer random generator: every noise source, noise table and random
// curve draws from it. Each thread keeps its own 32-bit state (initially 1), so seeding on the
// constructing thread makes the built tables the same on every machine.
#pragma once

#include <cstdint>

namespace Quarnholt {

// Replaces the calling thread's state.
void SeedRandom(std::uint32_t seed);
// The calling thread's state, to put back with SeedRandom.
std::uint32_t RandomState();

// The calling thread's state: work done once for the whole process leaves every thread's
// generator as doing it on that thread would have left it.
std::uint32_t RandomState();

// One draw: state = state * 214013 + 2531011 (mod 2^32); yields (state >> 16) & 0x7FFF.
int DrawRandom();

constexpr int kRandomMax = 32767;

}  // namespace Quarnholt
