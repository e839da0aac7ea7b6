/*
 * Holds each thread's generator state and builds jumps over many draws by repeated squaring.
 */
#include "base/Random.h"

namespace Quarnholt {

namespace {
thread_local std::uint32_t t_state = 1u;
}

void SeedRandom(std::uint32_t seed) { t_state = seed; }

std::uint32_t RandomState() { return t_state; }

int DrawRandom() { return NextRandom(t_state); }

RandomJump RandomJumpOver(std::uint32_t draws) {
  RandomJump result;
  RandomJump power{kRandomMultiplier, kRandomIncrement};  // one draw, then 2, 4, 8, ...
  // With draws = 5 (binary 101), the result composes the 1-draw and 4-draw powers.
  for (; draws != 0; draws >>= 1) {
    if (draws & 1u) result = result.Then(power);
    power = power.Then(power);
  }
  return result;
}

}  // namespace Quarnholt
