#include "base/ClampBufferToUnit.h"

#include <emmintrin.h>

#include <algorithm>

void ClampBufferToUnit(double* samples, int count) {
  // minpd/maxpd return their second operand unless the first compares below/above it: the same
  // choice as std::min(1.0, x) then std::max(-1.0, y), NaN and signed zeros included.
  const __m128d one = _mm_set1_pd(1.0);
  const __m128d minusOne = _mm_set1_pd(-1.0);
  int k = 0;
  for (; k + 2 <= count; k += 2) {
    const __m128d x = _mm_loadu_pd(samples + k);
    _mm_storeu_pd(samples + k, _mm_max_pd(_mm_min_pd(x, one), minusOne));
  }
  for (; k < count; ++k) samples[k] = std::max(-1.0, std::min(1.0, samples[k]));
}
