// The instrument's one integer random generator: every noise source, noise table and random
// curve draws from it. Each thread keeps its own 32-bit state (initially 1), so seeding on the
// constructing thread makes the built tables the same on every machine.
#pragma once

#include <cstdint>

namespace Quarnholt {

constexpr std::uint32_t kRandomMultiplier = 214013u;
constexpr std::uint32_t kRandomIncrement = 2531011u;
constexpr int kRandomMax = 32767;

// Replaces the calling thread's state.
void SeedRandom(std::uint32_t seed);
// The calling thread's state, to put back with SeedRandom. Work done once for the whole process
// leaves every thread's generator as doing it on that thread would have left it.
std::uint32_t RandomState();

// One draw from a state of one's own, the generator's own step: state = state * 214013 +
// 2531011 (mod 2^32); yields (state >> 16) & 0x7FFF.
inline int NextRandom(std::uint32_t& state) {
  state = state * kRandomMultiplier + kRandomIncrement;
  return static_cast<int>((state >> 16) & 0x7FFFu);
}

// One draw from the calling thread's state.
int DrawRandom();

// A number of draws at once, without drawing: the state after them is multiplier x state +
// increment (mod 2^32). Lets several readers each take their own places in one sequence.
struct RandomJump {
  std::uint32_t multiplier = 1u;
  std::uint32_t increment = 0u;
  // Every step of this jump, then every step of `then`.
  RandomJump Then(RandomJump then) const {
    return {then.multiplier * multiplier, then.multiplier * increment + then.increment};
  }
  std::uint32_t From(std::uint32_t state) const { return state * multiplier + increment; }
};
// The jump over `draws` draws (by squaring: a few dozen multiplications at most).
RandomJump RandomJumpOver(std::uint32_t draws);

}  // namespace Quarnholt
