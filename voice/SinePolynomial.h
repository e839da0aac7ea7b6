// Taylor polynomials of sine and cosine for the voices' per-sample sines (LFOs, sub-oscillator,
// the Butterworth prewarp), where the library's calls were a large share of a voice's cost.
// Written once for one value or a vector of lanes, with the same operations in the same order,
// so that lanes give the plain path's numbers.
#pragma once

#include <cmath>

#include "platform/dsp/SimdLanes.h"

namespace Quarnholt {

// lane callers only ever inline these into code compiled for such vectors.

// sin x for |x| <= pi / 2: the Taylor series to x^17 (the first omitted term is below 6e-14 at
// pi / 2).
template <class T>
KV_LANES T SinePolynomial(T x) {
  const T x2 = x * x;
  constexpr double c3 = -1.0 / 6.0;
  constexpr double c5 = 1.0 / 120.0;
  constexpr double c7 = -1.0 / 5040.0;
  constexpr double c9 = 1.0 / 362880.0;
  constexpr double c11 = -1.0 / 39916800.0;
  constexpr double c13 = 1.0 / 6227020800.0;
  constexpr double c15 = -1.0 / 1307674368000.0;
  constexpr double c17 = 1.0 / 355687428096000.0;
  return x + x * x2 *
                 (c3 + x2 * (c5 + x2 * (c7 + x2 * (c9 + x2 * (c11 + x2 * (c13 + x2 * (c15 + x2 * c17)))))));
}

// sin x as SinePolynomial and cos x by its series to x^18 (the first omitted term is below 2e-14
// at pi / 2).
template <class T>
KV_LANES void SineAndCosinePolynomial(T x, T& sine, T& cosine) {
  const T x2 = x * x;
  constexpr double c2 = -1.0 / 2.0, c4 = 1.0 / 24.0, c6 = -1.0 / 720.0, c8 = 1.0 / 40320.0;
  constexpr double c10 = -1.0 / 3628800.0, c12 = 1.0 / 479001600.0;
  constexpr double c14 = -1.0 / 87178291200.0, c16 = 1.0 / 20922789888000.0;
  constexpr double c18 = -1.0 / 6402373705728000.0;
  sine = SinePolynomial(x);
  cosine = 1.0 + x2 * (c2 + x2 * (c4 + x2 * (c6 + x2 * (c8 + x2 * (c10 + x2 * (c12 + x2 * (c14 + x2 * (c16 + x2 * c18))))))));
}

// sin x and cos x, within 2e-14 of the library's for 0 <= x <= pi/2 and the library's own outside
// that range: the Butterworth filters make their prewarp value from them on every sample while
// the cutoff moves, where the library's tangent was a large share of a voice's cost.
inline void SineAndCosine(double x, double& sine, double& cosine) {
  if (!(x >= 0.0 && x <= 1.5707963267948966)) {
    sine = std::sin(x);
    cosine = std::cos(x);
    return;
  }
  SineAndCosinePolynomial(x, sine, cosine);
}

}  // namespace Quarnholt
