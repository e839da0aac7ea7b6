// Per-sample filter of an oscillator: cutoff and resonance are normalised 0..1, so the response
// they give does not depend on the sample rate.
#pragma once

#include <cmath>

#include "platform/dsp/SimdLanes.h"

namespace Quarnholt {

// The polynomial side of SineAndCosine, for one value or a vector of lanes, with the same
// operations in the same order.
template <class T>
KV_LANES void SineAndCosinePolynomial(T x, T& sine, T& cosine) {
  const T x2 = x * x;
  // Taylor series to x^17 and x^18; the first omitted terms are below 2e-14 at pi/2.
  constexpr double s3 = -1.0 / 6.0, s5 = 1.0 / 120.0, s7 = -1.0 / 5040.0, s9 = 1.0 / 362880.0;
  constexpr double s11 = -1.0 / 39916800.0, s13 = 1.0 / 6227020800.0;
  constexpr double s15 = -1.0 / 1307674368000.0, s17 = 1.0 / 355687428096000.0;
  constexpr double c2 = -1.0 / 2.0, c4 = 1.0 / 24.0, c6 = -1.0 / 720.0, c8 = 1.0 / 40320.0;
  constexpr double c10 = -1.0 / 3628800.0, c12 = 1.0 / 479001600.0;
  constexpr double c14 = -1.0 / 87178291200.0, c16 = 1.0 / 20922789888000.0;
  constexpr double c18 = -1.0 / 6402373705728000.0;
  sine = x + x * x2 * (s3 + x2 * (s5 + x2 * (s7 + x2 * (s9 + x2 * (s11 + x2 * (s13 + x2 * (s15 + x2 * s17)))))));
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

class IQhFilter {
 public:
  // One sample with cutoff 0..1 and resonance 0..1.
  virtual double Process(double in, double cutoff, double resonance) = 0;
  virtual void SetSampleRate(double hz) = 0;
  virtual void SetMode(int mode) = 0;
  // Clears the filter's history.
  virtual void Reset() = 0;
  virtual ~IQhFilter();
};

}  // namespace Quarnholt
