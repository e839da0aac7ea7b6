// The lanes' basics, for every unit that runs frames or voices side by side in SIMD lanes: the
// vector types, their helpers, the forced inlining and the one way to pick a width.
//
// Which width the lane code takes: four doubles (AVX2) where the processor has it, else two
// (SSE2, which every x86-64 processor has). The AVX2 entry points are compiled for it with a
// target attribute and chosen at run time; the code they inline must be file-local (anonymous
// namespace, always inlined) or behind a template parameter of its own, so no AVX2 copy of a
// shared inline function can stand in for the plain one. No FMA: contraction would change the
// numbers. Not on Windows: GCC there cannot keep the stack 32-byte aligned for AVX spills.
//
// A unit writes its loop once for a lane type V, then (its AVX2 entry point under KV_HAS_AVX2)
//   void RunPlain(...) { Run<V2>(...); }
//   KV_AVX2 void RunAvx2(...) { Run<V4>(...); }
//   KV_SIMD_LANES(RunPlain, RunAvx2)(...);
#pragma once

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Four-double vectors pass by value between always-inlined functions inside AVX2 code only, so
// GCC's note that such a call would change the ABI of plain code concerns no real call. Every
// lane type comes from here, so switching the note off here covers all lane code after it.
#pragma GCC diagnostic ignored "-Wpsabi"

#define KV_LANES inline __attribute__((always_inline))
#define KV_AVX2 __attribute__((target("avx2")))

// Whether this build has the AVX2 entry points (none on Windows, see above).
#if defined(_WIN32)
#define KV_HAS_AVX2 0
#else
#define KV_HAS_AVX2 1
#endif

namespace Quarnholt::SimdLanes {

// The processor has AVX2 and the two-double lanes were not asked for (always false on Windows).
bool UseAvx2();

// The two-double lanes even where the processor has AVX2 (for the tests: both widths must give
// the same numbers). Not for the audio thread.
void UsePlainLanes(bool plain);
// Whether the two-double lanes were asked for.
bool PlainLanesAsked();

// In an anonymous namespace and always inlined, so each source has its own copies and no AVX2
// code can stand in for the plain one. A plain double is one lane where a helper says so.
namespace {

using V2 = double __attribute__((vector_size(16)));
using V4 = double __attribute__((vector_size(32)));

template <class V>
constexpr int kLanes = static_cast<int>(sizeof(V) / sizeof(double));
// Comparisons give lanes of all ones or zeros (64-bit integers), and mask ? a : b selects lane by
// lane.
template <class V>
using MaskOf = decltype(V{} < V{});

template <class V>
struct IndexOf;
template <>
struct IndexOf<V2> {
  using Type = std::int32_t __attribute__((vector_size(8)));
  using Unsigned = std::uint32_t __attribute__((vector_size(8)));
};
template <>
struct IndexOf<V4> {
  using Type = std::int32_t __attribute__((vector_size(16)));
  using Unsigned = std::uint32_t __attribute__((vector_size(16)));
};
// A 32-bit integer per lane (as __builtin_convertvector truncates to).
template <class V>
using Index = typename IndexOf<V>::Type;
// The same indices (never negative) as unsigned, so that addressing needs no sign extension.
template <class V>
using Place = typename IndexOf<V>::Unsigned;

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

// Every lane x, built lane by lane (0 + x would turn -0 into +0).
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

// |x| lane by lane, as std::fabs: the sign bit cleared (NaN and -0 included).
template <class V>
KV_LANES V Magnitude(V x) {
  if constexpr (std::is_same_v<V, double>)
    return std::fabs(x);
  else
    return reinterpret_cast<V>(reinterpret_cast<MaskOf<V>>(x) & 0x7fffffffffffffffLL);
}

// The vector units' own maximum and minimum (a NaN in b is passed on; the order of the
// arguments matters, as in _mm_max_pd / _mm_min_pd). The four-lane forms only inside AVX2 code.
template <class V>
KV_LANES V Max(V a, V b) {
  if constexpr (kLanes<V> == 2)
    return __builtin_ia32_maxpd(a, b);
  else
    return __builtin_ia32_maxpd256(a, b);
}
template <class V>
KV_LANES V Min(V a, V b) {
  if constexpr (kLanes<V> == 2)
    return __builtin_ia32_minpd(a, b);
  else
    return __builtin_ia32_minpd256(a, b);
}

// Two pairs as one four-lane vector, low then high. The AVX builtins (only inside AVX2 code) let
// the high pair be inserted straight from memory, which keeps the shuffle unit free.
template <class V>
KV_LANES V Join(const double* low, const double* high) {
  static_assert(kLanes<V> == 4);
  const V2 l = Load<V2>(low);
  const V2 h = Load<V2>(high);
  return __builtin_ia32_vinsertf128_pd256(__builtin_ia32_pd256_pd(l), h, 1);
}

// The vector of lane(0), lane(1), ...
template <class V, class F>
KV_LANES V OfLanes(F lane) {
  if constexpr (kLanes<V> == 2)
    return V{lane(0), lane(1)};
  else
    return V{lane(0), lane(1), lane(2), lane(3)};
}

// Rows m[j] (lane j's values at frames i..i + L - 1) to columns (frame i + t's values of every
// lane) and back: the lanes then load and store whole registers, L frames at a time, instead of
// one lane at a time on every sample.
template <class V>
KV_LANES void Transpose(V (&m)[kLanes<V>]) {
  using I = MaskOf<V>;
  if constexpr (kLanes<V> == 2) {
    const V a = __builtin_shuffle(m[0], m[1], I{0, 2});
    const V b = __builtin_shuffle(m[0], m[1], I{1, 3});
    m[0] = a;
    m[1] = b;
  } else {
    const V t0 = __builtin_shuffle(m[0], m[1], I{0, 4, 2, 6});
    const V t1 = __builtin_shuffle(m[0], m[1], I{1, 5, 3, 7});
    const V t2 = __builtin_shuffle(m[2], m[3], I{0, 4, 2, 6});
    const V t3 = __builtin_shuffle(m[2], m[3], I{1, 5, 3, 7});
    m[0] = __builtin_shuffle(t0, t2, I{0, 1, 4, 5});
    m[1] = __builtin_shuffle(t1, t3, I{0, 1, 4, 5});
    m[2] = __builtin_shuffle(t0, t2, I{2, 3, 6, 7});
    m[3] = __builtin_shuffle(t1, t3, I{2, 3, 6, 7});
  }
}

// A stereo pair's frames side by side: the left channel's frames fill the low lanes, the
// right channel's the high ones (two lanes: one frame, left and right; four: two frames, left,
// left, right, right).
template <class V>
constexpr int kFrames = kLanes<V> / 2;

// A value per frame in that frame's lanes of both channels (the second unused in two lanes).
template <class V>
KV_LANES V PerFrame(double first, double second) {
  if constexpr (kLanes<V> == 2)
    return V{first, first};
  else
    return V{first, second, first, second};
}

// The next kFrames frames of both channels.
template <class V>
KV_LANES V LoadFrames(const double* left, const double* right) {
  if constexpr (kLanes<V> == 2)
    return V{*left, *right};
  else
    return Join<V>(left, right);
}

// One frame of both channels in every frame's lanes (a block's last, odd frame).
template <class V>
KV_LANES V LoadFrame(const double* left, const double* right) {
  if constexpr (kLanes<V> == 2)
    return V{*left, *right};
  else
    return V{*left, *left, *right, *right};
}

// The first frames (1..kFrames) frames of v back into both channels.
template <class V>
KV_LANES void StoreFrames(double* left, double* right, V v, int frames) {
  if constexpr (kLanes<V> == 4) {
    if (frames == 2) {
      Store(left, __builtin_ia32_pd_pd256(v));
      Store(right, __builtin_ia32_vextractf128_pd256(v, 1));
      return;
    }
  }
  *left = v[0];
  *right = v[kFrames<V>];
}

// dry * x + wet * y back into both channels' first frames. Where one buffer stands for both
// channels, the right pass blends into what the left pass wrote, as a one-frame pass does.
template <class V>
KV_LANES void StoreDryWet(double* left, double* right, V x, V y, V dry, V wet, int frames) {
  V out = dry * x + wet * y;
  if (kLanes<V> == 2 && left == right) out = dry * Splat<V>(out[0]) + wet * y;
  StoreFrames<V>(left, right, out, frames);
}

// Some lane of the mask is set.
template <class M>
KV_LANES bool AnyLane(M m) {
  if constexpr (sizeof(M) == 32)
    return (m[0] | m[1] | m[2] | m[3]) != 0;
  else
    return (m[0] | m[1]) != 0;
}

// Every lane of the mask is set.
template <class M>
KV_LANES bool AllLanes(M m) {
  if constexpr (sizeof(M) == 32)
    return (m[0] & m[1] & m[2] & m[3]) != 0;
  else
    return (m[0] & m[1]) != 0;
}

}  // namespace

// body(j, V2{}) for frames j, j + 1 two at a time, then body(j, 0.0) for an odd last one: loops
// over frames that the compiler's cheapest cost model would leave scalar. The body's operations
// are those of one frame, so both forms give the same numbers. Plain code only (two lanes).
template <typename Body>
inline void ForFrames(int frames, Body&& body) {
  int j = 0;
  for (; j + 2 <= frames; j += 2) body(j, V2{});
  if (j < frames) body(j, 0.0);
}

// Every one of frames samples from out on holds value.
inline void FillFrames(double* out, int frames, double value) {
  const V2 pair = {value, value};
  int j = 0;
  for (; j + 2 <= frames; j += 2) std::memcpy(out + j, &pair, sizeof pair);
  if (j < frames) out[j] = value;
}

}  // namespace Quarnholt::SimdLanes

// The AVX2 entry point where the processor has it, else the plain one; a pair of widths or other
// values works as well. Builds without AVX2 entry points (KV_HAS_AVX2 0) name only the plain one.
#if KV_HAS_AVX2
#define KV_SIMD_LANES(plain, avx2) (::Quarnholt::SimdLanes::UseAvx2() ? avx2 : plain)
#else
#define KV_SIMD_LANES(plain, avx2) plain
#endif
