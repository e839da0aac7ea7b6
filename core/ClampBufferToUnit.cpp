/*
 * Clamps the first count samples into [-1, 1] in place.
 */
#include "core/ClampBufferToUnit.h"

#include <algorithm>

void ClampBufferToUnit(double* samples, int count) {
  for (int k = 0; k < count; ++k) samples[k] = std::max(-1.0, std::min(1.0, samples[k]));
}
