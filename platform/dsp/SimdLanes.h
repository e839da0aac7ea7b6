// Which SIMD width the lane code takes: four doubles (AVX2) where the processor has it, else two
// (SSE2, which every x86-64 processor has). The AVX2 entry points are compiled for it with a
// target attribute and chosen at run time; the code they inline must be file-local (anonymous
// namespace, always inlined) or behind a template parameter of its own, so no AVX2 copy of a
// shared inline function can stand in for the plain one. No FMA: contraction would change the
// numbers. Not on Windows: GCC there cannot keep the stack 32-byte aligned for AVX spills.
#pragma once

#include <cstring>
#include <type_traits>

#define KV_LANES inline __attribute__((always_inline))
#define KV_AVX2 __attribute__((target("avx2")))

namespace Quarnholt::SimdLanes {

// The processor has AVX2 and the two-double lanes were not asked for (always false on Windows).
bool UseAvx2();

// The two-double lanes even where the processor has AVX2 (for the tests: both widths must give
// the same numbers). Not for the audio thread.
void UsePlainLanes(bool plain);

// The lanes' basics, written once for either width: GCC vector types of two doubles (SSE2) and of
// four (AVX2). In an anonymous namespace and always inlined, so each source has its own copies
// and no AVX2 code can stand in for the plain one.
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

// Every lane x, built lane by lane (0 + x would turn -0 into +0); a plain double is one lane.
template <class V>
KV_LANES V Splat(double x) {
  if constexpr (std::is_same_v<V, double>) {
    return x;
  } else {
    V v;
    for (int i = 0; i < kLanes<V>; ++i) v[i] = x;
    return v;
  }
}

// |x| lane by lane, as std::fabs: the sign bit cleared.
template <class V>
KV_LANES V Magnitude(V x) {
  return reinterpret_cast<V>(reinterpret_cast<MaskOf<V>>(x) & 0x7fffffffffffffffLL);
}

#pragma GCC diagnostic pop

}  // namespace

}  // namespace Quarnholt::SimdLanes

// The AVX2 entry point where the processor has it, else the plain one. Windows builds have only
// the plain entry points (GCC there cannot keep the stack 32-byte aligned for AVX spills).
#if defined(_WIN32)
#define KV_SIMD_LANES(plain, avx2) plain
#else
#define KV_SIMD_LANES(plain, avx2) (::Quarnholt::SimdLanes::UseAvx2() ? avx2 : plain)
#endif
