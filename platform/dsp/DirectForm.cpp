/*
 * Runs filter sections over pairs of stereo chains, and provides reset, peak size and rescaling of
 * the DirectFormI and DirectFormII states. RunLinkedChainsWide either processes two chains at once
 * or returns false so that the caller does it. In the AVX2 path, chain a's left and right channels
 * and chain b's left and right channels fill the four lanes of one vector, which passes through N
 * sections per frame. Magnitude lets callers test states against a limit, and NaN propagates so
 * the test fails.
 */
#include "platform/dsp/DirectForm.h"

#include <immintrin.h>

#include <cmath>

namespace Dsp {

namespace {

// NaN is carried through so that the caller's "not below the limit" test catches it.
double Larger(double a, double b) {
  // Testing NaN explicitly is needed because a > b alone would quietly pick the other operand.
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
  return a > b ? a : b;
}

using Quarnholt::SimdLanes::V4;

// The two-lane form is the caller's own: nothing done here.
bool NoWideChains(const PairChain<DirectFormI>&, const PairChain<DirectFormI>&, int, int) {
  return false;
}

#if KV_HAS_AVX2
// Lanes low to high: chain a's left and right, chain b's left and right.
template <int N>
KV_AVX2 void LinkedChainsAvx2(const PairChain<DirectFormI>& a, const PairChain<DirectFormI>& b, int frames) {
  using Series = DirectFormI::Series<V4, N>;
  const typename Series::Channels states = {a.leftStates, a.rightStates, b.leftStates, b.rightStates};
  LaneCoefficients<V4> c[N];
  for (int s = 0; s < N; ++s) {
    const Biquad& p = *a.coefficients[s];
    const Biquad& q = *b.coefficients[s];
    // _mm256_set_pd takes its arguments from the high lane down, so p fills lanes 0 and 1 and q
    // fills lanes 2 and 3, matching states.
    c[s] = {_mm256_set_pd(q.b0, q.b0, p.b0, p.b0), _mm256_set_pd(q.b1, q.b1, p.b1, p.b1),
            _mm256_set_pd(q.b2, q.b2, p.b2, p.b2), _mm256_set_pd(q.a1, q.a1, p.a1, p.a1),
            _mm256_set_pd(q.a2, q.a2, p.a2, p.a2)};
  }
  Series series(states);
  double* const aLeft = a.left;
  double* const aRight = a.right;
  double* const bLeft = b.left;
  double* const bRight = b.right;
  // Each frame is read and written in place, one sample per channel, so all four channels must
  // hold at least frames samples.
  for (int n = 0; n < frames; ++n) {
    const __m128d inA = _mm_loadh_pd(_mm_load_sd(aLeft + n), aRight + n);
    const __m128d inB = _mm_loadh_pd(_mm_load_sd(bLeft + n), bRight + n);
    const __m256d out = series.Process(_mm256_insertf128_pd(_mm256_castpd128_pd256(inA), inB, 1), c);
    const __m128d outA = _mm256_castpd256_pd128(out);
    const __m128d outB = _mm256_extractf128_pd(out, 1);
    _mm_storel_pd(aLeft + n, outA);
    _mm_storeh_pd(aRight + n, outA);
    _mm_storel_pd(bLeft + n, outB);
    _mm_storeh_pd(bRight + n, outB);
  }
  // Writing the states back lets the next block continue from where this one ended.
  series.Store(states);
}

bool WideChainsAvx2(const PairChain<DirectFormI>& a, const PairChain<DirectFormI>& b, int sections,
                    int frames) {
  // Only 1 to 4 sections have instantiations; any other count returns false and is left to the
  // caller.
  switch (sections) {
    case 1: LinkedChainsAvx2<1>(a, b, frames); return true;
    case 2: LinkedChainsAvx2<2>(a, b, frames); return true;
    case 3: LinkedChainsAvx2<3>(a, b, frames); return true;
    case 4: LinkedChainsAvx2<4>(a, b, frames); return true;
    default: return false;
  }
}
#endif

}  // namespace

bool RunLinkedChainsWide(const PairChain<DirectFormI>& a, const PairChain<DirectFormI>& b, int sections,
                         int frames) {
  // False means nothing was processed here.
  return KV_SIMD_LANES(NoWideChains, WideChainsAvx2)(a, b, sections, frames);
}

void DirectFormI::Reset() { *this = DirectFormI(); }

double DirectFormI::Magnitude() const {
  return Larger(Larger(std::abs(m_x1), std::abs(m_x2)), Larger(std::abs(m_y1), std::abs(m_y2)));
}

// Input and output history are scaled by the same factor, as if the signal already seen had been
// scaled by it.
void DirectFormI::Scale(double factor) {
  m_x1 *= factor;
  m_x2 *= factor;
  m_y1 *= factor;
  m_y2 *= factor;
}

void DirectFormII::Reset() { *this = DirectFormII(); }

double DirectFormII::Magnitude() const { return Larger(std::abs(m_s1), std::abs(m_s2)); }

void DirectFormII::Scale(double factor) {
  m_s1 *= factor;
  m_s2 *= factor;
}

}  // namespace Dsp
