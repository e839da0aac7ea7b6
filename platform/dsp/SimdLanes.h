// Which SIMD width the lane code takes: four doubles (AVX2) where the processor has it, else two
// (SSE2, which every x86-64 processor has). The AVX2 entry points are compiled for it with a
// target attribute and chosen at run time; the code they inline must be file-local (anonymous
// namespace, always inlined) or behind a template parameter of its own, so no AVX2 copy of a
// shared inline function can stand in for the plain one. No FMA: contraction would change the
// numbers. Not on Windows: GCC there cannot keep the stack 32-byte aligned for AVX spills.
#pragma once

#define KV_LANES inline __attribute__((always_inline))
#define KV_AVX2 __attribute__((target("avx2")))

namespace Quarnholt::SimdLanes {

// The processor has AVX2 and the two-double lanes were not asked for (always false on Windows).
bool UseAvx2();

// The two-double lanes even where the processor has AVX2 (for the tests: both widths must give
// the same numbers). Not for the audio thread.
void UsePlainLanes(bool plain);

}  // namespace Quarnholt::SimdLanes
