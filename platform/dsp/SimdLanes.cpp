#include "platform/dsp/SimdLanes.h"

namespace Quarnholt::SimdLanes {

namespace {
bool g_plainLanes = false;
}  // namespace

bool UseAvx2() {
#if defined(_WIN32)
  return false;
#else
  static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return avx2 && !g_plainLanes;
#endif
}

void UsePlainLanes(bool plain) { g_plainLanes = plain; }

}  // namespace Quarnholt::SimdLanes
