#include "base/OutputLimit.h"

#include <emmintrin.h>

namespace Quarnholt::OutputLimit {

namespace {

// std::clamp's order: below, above, else the sample itself.
__m128d Clip(__m128d x, __m128d gain, __m128d low, __m128d high) {
  return _mm_min_pd(high, _mm_max_pd(low, _mm_mul_pd(gain, x)));
}

// std::max(peak, |y|): maxpd keeps its second operand unless the first is above it.
__m128d Follow(__m128d peak, __m128d y) {
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
  return _mm_max_pd(_mm_and_pd(y, magnitude), peak);
}

}  // namespace

void Settled(double* left, double* right, int frames, double gainLeft, double gainRight,
             double limit, double& peakLeft, double& peakRight) {
  const __m128d high = _mm_set1_pd(limit);
  const __m128d low = _mm_set1_pd(-limit);
  const __m128d gainL = _mm_set1_pd(gainLeft);
  const __m128d gainR = _mm_set1_pd(gainRight);
  // Each lane follows its own frames; the larger of the two is the peak of them all, whichever
  // lane held it (both start from the held peak, so a block of zeros keeps its bits too).
  __m128d peakL = _mm_set1_pd(peakLeft);
  __m128d peakR = _mm_set1_pd(peakRight);
  int i = 0;
  for (; i + 2 <= frames; i += 2) {
    const __m128d xL = _mm_loadu_pd(left + i);
    const __m128d xR = _mm_loadu_pd(right + i);
    const __m128d yL = Clip(xL, gainL, low, high);
    const __m128d yR = Clip(xR, gainR, low, high);
    _mm_storeu_pd(left + i, yL);
    _mm_storeu_pd(right + i, yR);
    peakL = Follow(peakL, yL);
    peakR = Follow(peakR, yR);
  }
  // Left in the low lane, right in the high one from here on: one frame at a time.
  __m128d peak = _mm_max_pd(_mm_unpackhi_pd(peakL, peakR), _mm_unpacklo_pd(peakL, peakR));
  const __m128d gain = _mm_unpacklo_pd(gainL, gainR);
  for (; i < frames; ++i) {
    const __m128d y = Clip(_mm_loadh_pd(_mm_load_sd(left + i), right + i), gain, low, high);
    _mm_storel_pd(left + i, y);
    _mm_storeh_pd(right + i, y);
    peak = Follow(peak, y);
  }
  _mm_storel_pd(&peakLeft, peak);
  _mm_storeh_pd(&peakRight, peak);
}

}  // namespace Quarnholt::OutputLimit
