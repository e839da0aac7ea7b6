/*
 * Picks the lane width at run time: AVX2, detected once, unless the plain lanes were asked for.
 */
#include "platform/dsp/SimdLanes.h"

namespace Quarnholt::SimdLanes {

namespace {
bool g_plainLanes = false;
}  // namespace

bool UseAvx2() {
#if KV_HAS_AVX2
  static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return avx2 && !g_plainLanes;
#else
  return false;
#endif
}

void UsePlainLanes(bool plain) { g_plainLanes = plain; }

bool PlainLanesAsked() { return g_plainLanes; }

}  // namespace Quarnholt::SimdLanes
