/*
 * Mixes the processed stereo signal with the dry pair and the scaled mono sub layer in place, for
 * blocks whose weights are held. Settled passes KV_SIMD_LANES a build of one template body with V2
 * and, where KV_HAS_AVX2 is set, one with V4, and calls what it returns.
 */
#include "base/DrySubMix.h"

#include "platform/dsp/SimdLanes.h"

namespace Quarnholt::DrySubMix {

namespace {

using namespace SimdLanes;

template <class V>
KV_LANES void SettledRun(double* left, double* right, const double* dryLeft,
                         const double* dryRight, const double* sub, int frames, double wet,
                         double subAmount, bool solo) {
  constexpr int kL = kLanes<V>;
  // The dry weight is derived once per block: wet = 0.25 gives dry = 0.75.
  const double dry = 1.0 - wet;
  int i = 0;
  // Whole groups of kL frames go through the vector body: with frames = 7 and kL = 4, frames 0-3
  // run here and 4-6 are left to the tail below.
  for (; i + kL <= frames; i += kL) {
    const V s = subAmount * Load<V>(sub + i);
    const V l = wet * Load<V>(left + i) + dry * Load<V>(dryLeft + i);
    const V r = wet * Load<V>(right + i) + dry * Load<V>(dryRight + i);
    // With solo set, the dry/wet mix is dropped and both channels get subAmount * sub alone.
    Store(left + i, solo ? s : l + s);
    Store(right + i, solo ? s : r + s);
  }
  // The tail repeats the vector body's arithmetic one frame at a time.
  for (; i < frames; ++i) {
    const double s = subAmount * sub[i];
    const double l = wet * left[i] + dry * dryLeft[i];
    const double r = wet * right[i] + dry * dryRight[i];
    left[i] = solo ? s : l + s;
    right[i] = solo ? s : r + s;
  }
}

void SettledPlain(double* left, double* right, const double* dryLeft, const double* dryRight,
                  const double* sub, int frames, double wet, double subAmount, bool solo) {
  SettledRun<V2>(left, right, dryLeft, dryRight, sub, frames, wet, subAmount, solo);
}

#if KV_HAS_AVX2
KV_AVX2 void SettledAvx2(double* left, double* right, const double* dryLeft,
                         const double* dryRight, const double* sub, int frames, double wet,
                         double subAmount, bool solo) {
  SettledRun<V4>(left, right, dryLeft, dryRight, sub, frames, wet, subAmount, solo);
}
#endif

}  // namespace

void Settled(double* left, double* right, const double* dryLeft, const double* dryRight,
             const double* sub, int frames, double wet, double subAmount, bool solo) {
  KV_SIMD_LANES(SettledPlain, SettledAvx2)(left, right, dryLeft, dryRight, sub, frames, wet,
                                             subAmount, solo);
}

}  // namespace Quarnholt::DrySubMix
