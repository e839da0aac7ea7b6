// SIMD lanes for the effect units' block loops, frames side by side: GCC vector types of two
// doubles (SSE2, which every x86-64 processor has) for the plain entry points and of four (AVX2)
// for entry points compiled for it and chosen at run time (platform/dsp/SimdLanes.h). Everything here is
// in an anonymous namespace and always inlined, so each source has its own copies and no AVX2
// code can stand in for the plain one. No FMA: contraction would change the numbers.
#pragma once

#include <cstring>

#include "platform/dsp/SimdLanes.h"

namespace Quarnholt::EffectLanes {
namespace {

using V2 = double __attribute__((vector_size(16)));
using V4 = double __attribute__((vector_size(32)));

template <class V>
constexpr int kLanes = static_cast<int>(sizeof(V) / sizeof(double));
// Comparisons give lanes of all ones or zeros, and mask ? a : b selects lane by lane.
template <class V>
using MaskOf = decltype(V{} < V{});

#pragma GCC diagnostic push
// The four-double helpers pass vectors by value; they are only ever inlined into AVX2 code.
#pragma GCC diagnostic ignored "-Wpsabi"

template <class V>
KV_LANES V Load(const double* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class V>
KV_LANES void Store(double* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

template <class V>
KV_LANES V Splat(double x) {
  V v;
  for (int i = 0; i < kLanes<V>; ++i) v[i] = x;
  return v;
}

// |x| lane by lane, as std::fabs: the sign bit cleared.
template <class V>
KV_LANES V Magnitude(V x) {
  return reinterpret_cast<V>(reinterpret_cast<MaskOf<V>>(x) & 0x7fffffffffffffffLL);
}

#pragma GCC diagnostic pop

}  // namespace
}  // namespace Quarnholt::EffectLanes

// The AVX2 entry point where the processor has it, else the plain one. Windows builds have only
// the plain entry points (GCC there cannot keep the stack 32-byte aligned for AVX spills).
#if defined(_WIN32)
#define KV_EFFECT_LANES(plain, avx2) plain
#else
#define KV_EFFECT_LANES(plain, avx2) (::Quarnholt::SimdLanes::UseAvx2() ? avx2 : plain)
#endif
