#include "voice/BiquadTweakedButterworthHP.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Quarnholt {

template <typename T>
void BiquadTweakedButterworthHP<T>::UpdateCoefficients(double cutoff, double resonance) {
  m_lastCutoff = cutoff;
  m_lastResonance = resonance;
  double curved = cutoff;
  if (m_cutoffCurve == kCurveSquare) curved = cutoff * cutoff;
  if (m_cutoffCurve == kCurveCube) curved = cutoff * cutoff * cutoff;
  const double w = std::max(kMinCutoff, curved * 0.5 * kCutoffScale);
  double sine, cosine;
  SineAndCosine(std::numbers::pi * w, sine, cosine);
  const double k = sine / cosine;
  // Damped as the low-pass is: without the scale, full resonance puts the poles on the unit
  // circle and a sine at the cutoff grows without bound.
  const double q = (std::numbers::sqrt2 - resonance * kResonanceScale * std::numbers::sqrt2) * k;
  const double n = 1.0 / (1.0 + q + k * k);
  m_k = static_cast<T>(k);
  m_b0 = static_cast<T>(n);
  m_b1 = static_cast<T>(2.0 * n);
  m_a1 = static_cast<T>(2.0 * (k * k - 1.0) * n);
  m_a2 = static_cast<T>((1.0 - q + k * k) * n);
}

template class BiquadTweakedButterworthHP<double>;

}  // namespace Quarnholt
