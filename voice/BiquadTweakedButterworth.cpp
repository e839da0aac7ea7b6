/*
 * Rebuilds the stored gains whenever Process sees a new cutoff or resonance. The cutoff is curved,
 * warped and turned into sin and cos of pi·w, and the shared formulas give double-precision gains,
 * which are then narrowed to T. Only the double high-pass and low-pass are compiled here.
 */
#include "voice/BiquadTweakedButterworth.h"

#include <numbers>

namespace Quarnholt {

template <typename T, bool kHighPass>
void BiquadTweakedButterworth<T, kHighPass>::UpdateCoefficients(double cutoff, double resonance) {
  m_lastCutoff = cutoff;
  m_lastResonance = resonance;
  const double curved =
      CurvedCutoff(cutoff, m_cutoffCurve == kCurveSquare, m_cutoffCurve == kCurveCube);
  const double w = TweakedButterworth::Warp(curved);
  double sine, cosine;
  SineAndCosine(std::numbers::pi * w, sine, cosine);
  const BiquadGains<double> g = TweakedButterworth::Gains(sine, cosine, resonance, !kHighPass);
  m_gains = {static_cast<T>(g.b0), static_cast<T>(g.b1), static_cast<T>(g.a1),
             static_cast<T>(g.a2), static_cast<T>(g.k)};
}

template class BiquadTweakedButterworth<double, true>;
template class BiquadTweakedButterworth<double, false>;

}  // namespace Quarnholt
