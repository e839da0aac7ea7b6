#include "base/Random.h"

namespace Quarnholt {

namespace {
thread_local std::uint32_t t_state = 1u;
}

void SeedRandom(std::uint32_t seed) { t_state = seed; }

std::uint32_t RandomState() { return t_state; }

int DrawRandom() {
  t_state = t_state * 214013u + 2531011u;
  return static_cast<int>((t_state >> 16) & 0x7FFFu);
}

}  // namespace Quarnholt
