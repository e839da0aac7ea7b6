// Per-sample filter of an oscillator: cutoff and resonance are normalised 0..1, so the response
// they give does not depend on the sample rate.
#pragma once

#include "platform/dsp/SimdLanes.h"
#include "voice/SinePolynomial.h"

namespace Quarnholt {

// The cutoff through a filter's cutoff curve, for one filter (M = bool) or lanes of filters (M
// their masks): its square, its cube, else itself. (Four-double lanes only ever inline it into
// code compiled for them.)
template <class T, class M>
KV_LANES T CurvedCutoff(T c, M square, M cube) {
  const T c2 = c * c;
  return square ? c2 : (cube ? c2 * c : c);
}

class IQhFilter {
 public:
  // Cutoff curves of the filters that have one.
  static constexpr int kCurveLinear = 0;
  static constexpr int kCurveSquare = 1;
  static constexpr int kCurveCube = 2;

  // One sample with cutoff 0..1 and resonance 0..1.
  virtual double Process(double in, double cutoff, double resonance) = 0;
  virtual void SetSampleRate(double hz) = 0;
  virtual void SetMode(int mode) = 0;
  // Clears the filter's history.
  virtual void Reset() = 0;
  virtual ~IQhFilter();
};

}  // namespace Quarnholt
