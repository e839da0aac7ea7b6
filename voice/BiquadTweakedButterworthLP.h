// Resonant second-order Butterworth low-pass (bilinear transform, Direct Form I). Cutoff 0..1 maps
// to 0..0.4785 of the sample rate; resonance 0 gives the plain Butterworth response (quality
// 1/sqrt 2), resonance 1 a peak of about 37 dB at the cutoff, with 1 % damping always left so the
// filter cannot ring on without bound.
#pragma once

#include <limits>

#include "voice/IQhFilter.h"

namespace Quarnholt {

template <typename T>
class BiquadTweakedButterworthLP final : public IQhFilter {
 public:
  static constexpr double kCutoffScale = 0.957;
  static constexpr double kMinCutoff = 0.0001;  // normalised to the sample rate
  static constexpr double kResonanceScale = 0.99;

  static constexpr int kCurveLinear = 0;
  static constexpr int kCurveSquare = 1;
  static constexpr int kCurveCube = 2;

  BiquadTweakedButterworthLP() = default;
  ~BiquadTweakedButterworthLP() override = default;

  // The coefficients are recomputed (one tangent) only when cutoff or resonance changed.
  double Process(double in, double cutoff, double resonance) override {
    if (cutoff != m_lastCutoff || resonance != m_lastResonance) UpdateCoefficients(cutoff, resonance);
    const T x = static_cast<T>(in);
    const T y = m_b0 * x + m_b1 * m_x1 + m_b0 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
    m_x2 = m_x1;
    m_x1 = x;
    m_y2 = m_y1;
    m_y1 = y;
    return static_cast<double>(y);
  }

  // Stored only: the response follows the normalised cutoff.
  void SetSampleRate(double hz) override { m_sampleRateHz = hz; }
  // A biquad has one mode.
  void SetMode(int) override {}
  void Reset() override {
    m_x1 = m_x2 = m_y1 = m_y2 = T(0);
    m_b0 = m_b1 = m_a1 = m_a2 = m_k = T(0);
    m_lastCutoff = m_lastResonance = std::numeric_limits<double>::quiet_NaN();
  }

  void SetCutoffCurve(int curve) {
    m_cutoffCurve = curve;
    m_lastCutoff = std::numeric_limits<double>::quiet_NaN();
  }
  int CutoffCurve() const { return m_cutoffCurve; }
  double SampleRate() const { return m_sampleRateHz; }

 private:
  friend class OscFilterLanes;  // runs several filters side by side on their state
  void UpdateCoefficients(double cutoff, double resonance);

  int m_cutoffCurve = kCurveLinear;
  double m_sampleRateHz = 44100.0;
  T m_x1 = T(0);
  T m_x2 = T(0);
  T m_y1 = T(0);
  T m_y2 = T(0);
  // Feed-forward gains (b0, b1 = 2 b0, b2 = b0), feedback a1 and a2, and the prewarp value K.
  T m_b0 = T(0);
  T m_b1 = T(0);
  T m_a1 = T(0);
  T m_a2 = T(0);
  T m_k = T(0);
  // Cutoff and resonance the coefficients were made for; NaN forces a recomputation.
  double m_lastCutoff = std::numeric_limits<double>::quiet_NaN();
  double m_lastResonance = std::numeric_limits<double>::quiet_NaN();
};

}  // namespace Quarnholt
