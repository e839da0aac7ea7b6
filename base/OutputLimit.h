// The plug-in's last step: volume and balance gains, the clip to the output limit, and the held
// peaks of what leaves, for a block whose gains are held.
#pragma once

#include <emmintrin.h>

namespace Quarnholt::OutputLimit {

// Each sample becomes std::clamp(gain * x, -limit, limit) and each peak std::max(peak, |y|) (a
// NaN sample leaves it as it was), two frames of a channel side by side with the numbers of the
// frame loop. Both channels of a frame are read before either is written, so left and right may
// be one buffer (the right channel's result is kept).
void Settled(double* left, double* right, int frames, double gainLeft, double gainRight,
             double limit, double& peakLeft, double& peakRight);

// The frame loop, while a smoother moves: each frame steps the volume smoother, then the balance
// one, towards its target (Next (target) gives the new value); balance p below 0.5 scales the
// right channel by 2p, above it the left one by 1 - 2 (p - 0.5). A frame's two channels share
// one SSE2 pair, left low.
template <class Smoother>
void Moving(double* left, double* right, int frames, Smoother& volume, double volumeTarget,
            Smoother& balance, double balanceTarget, double limit, double& peakLeft, double& peakRight) {
  const __m128d high = _mm_set1_pd(limit);
  const __m128d low = _mm_set1_pd(-limit);
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
  __m128d peak = _mm_set_pd(peakRight, peakLeft);
  const auto gains = [](double v, double p) {
    return p < 0.5 ? _mm_set_pd(2.0 * p * v, v) : _mm_set_pd(v, (1.0 - 2.0 * (p - 0.5)) * v);
  };
  for (int i = 0; i < frames; ++i) {
    const __m128d gain = gains(volume.Next(volumeTarget), balance.Next(balanceTarget));
    // std::clamp's order: below, above, else the sample itself.
    const __m128d x = _mm_loadh_pd(_mm_load_sd(left + i), right + i);
    const __m128d y = _mm_min_pd(high, _mm_max_pd(low, _mm_mul_pd(gain, x)));
    _mm_storel_pd(left + i, y);
    _mm_storeh_pd(right + i, y);
    // std::max(peak, |y|): a NaN sample leaves the peak as it was.
    peak = _mm_max_pd(_mm_and_pd(y, magnitude), peak);
  }
  _mm_storel_pd(&peakLeft, peak);
  _mm_storeh_pd(&peakRight, peak);
}

}  // namespace Quarnholt::OutputLimit
