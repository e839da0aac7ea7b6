// The plug-in's last mix before the delay: the processed signal against the untouched voice sum
// (dry/wet), plus the mono sub layer, with the weights held for a block once their smoothers have
// settled.
#pragma once

#include <emmintrin.h>

namespace Quarnholt::DrySubMix {

// left = wet left + (1 - wet) dryLeft + subAmount sub, likewise right (only subAmount sub when
// solo), frames side by side in SIMD lanes with the numbers of the frame loop; both channels of a
// frame are read before either is written, so left and right may be one buffer.
void Settled(double* left, double* right, const double* dryLeft, const double* dryRight,
             const double* sub, int frames, double wet, double subAmount, bool solo);

// The frame loop, while a smoother moves: each frame steps the wet smoother, then the sub one,
// towards its target (Next (target) gives the new weight), and mixes with what they reached. A
// frame's two channels share one SSE2 pair, left low.
template <class Smoother>
void Moving(double* left, double* right, const double* dryLeft, const double* dryRight,
            const double* sub, int frames, Smoother& wet, double wetTarget, Smoother& subAmount,
            double subTarget, bool solo) {
  for (int i = 0; i < frames; ++i) {
    const double w = wet.Next(wetTarget);
    const double g = subAmount.Next(subTarget);
    const __m128d dry = _mm_loadh_pd(_mm_load_sd(dryLeft + i), dryRight + i);
    const __m128d mixed = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(w), _mm_loadh_pd(_mm_load_sd(left + i), right + i)),
                                     _mm_mul_pd(_mm_set1_pd(1.0 - w), dry));
    // The sub layer is mono: only its left channel is mixed.
    const __m128d s = _mm_set1_pd(g * sub[i]);
    const __m128d frame = solo ? s : _mm_add_pd(mixed, s);
    _mm_storel_pd(left + i, frame);
    _mm_storeh_pd(right + i, frame);
  }
}

}  // namespace Quarnholt::DrySubMix
