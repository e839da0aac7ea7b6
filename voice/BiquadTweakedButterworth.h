// Resonant second-order Butterworth low-pass and high-pass (bilinear transform, Direct Form I).
// Cutoff 0..1 maps to 0..0.4785 of the sample rate; resonance 0 gives the plain Butterworth
// response (quality 1/sqrt 2), resonance 1 a peak of about 37 dB at the cutoff, with 1 % damping
// always left so the filter cannot ring on without bound.
#pragma once

#include <limits>
#include <numbers>

#include "platform/dsp/SimdLanes.h"
#include "voice/IQhFilter.h"

namespace Quarnholt {

// Four-double vectors returned by value would change the calling convention of plain code; the
// lane callers only ever inline these formulas into code compiled for such vectors.

// A biquad's Direct Form I history.
template <class T>
struct BiquadHistory {
  T x1, x2, y1, y2;
};

// A biquad's gains: feed-forward b0, b1 and b2 = b0 (b1 is 2 b0 for the low-pass, -2 b0 for the
// high-pass), feedback a1 and a2, and the prewarp value K they were made from.
template <class T>
struct BiquadGains {
  T b0, b1, a1, a2, k;
};

// The formulas of both biquads, for one filter (T = double, M = bool) or for lanes of filters side
// by side (GCC vector types, M their masks): the same operations in the same order, so that lanes
// give each filter's numbers. Always inlined, into code compiled for the caller's width.
struct TweakedButterworth {
  static constexpr double kCutoffScale = 0.957;
  static constexpr double kMinCutoff = 0.0001;  // normalised to the sample rate
  // Damps the high-pass as the low-pass: without it, full resonance puts the high-pass's poles on
  // the unit circle and a sine at the cutoff grows without bound.
  static constexpr double kResonanceScale = 0.99;

  // The prewarp frequency w (normalised to the sample rate) of a curved cutoff.
  template <class T>
  KV_LANES static T Warp(T curved) {
    const T scaled = curved * 0.5 * kCutoffScale;
    const T floor = SimdLanes::Splat<T>(kMinCutoff);
    return floor < scaled ? scaled : floor;
  }

  // Gains from sin(pi w) and cos(pi w) and the resonance, the low-pass's where lowPass holds.
  template <class T, class M>
  KV_LANES static BiquadGains<T> Gains(T sine, T cosine, T resonance, M lowPass) {
    BiquadGains<T> g;
    g.k = (lowPass ? cosine : sine) / (lowPass ? sine : cosine);
    const T kk = g.k * g.k;
    const T q = (std::numbers::sqrt2 - resonance * kResonanceScale * std::numbers::sqrt2) * g.k;
    const T n = 1.0 / (1.0 + q + kk);
    g.b0 = n;
    const T twice = 2.0 * n;
    g.b1 = lowPass ? twice : -twice;
    g.a1 = 2.0 * (lowPass ? 1.0 - kk : kk - 1.0) * n;
    g.a2 = (1.0 - q + kk) * n;
    return g;
  }

  // One sample through the gains; the history moves on.
  template <class T>
  KV_LANES static T Step(const BiquadGains<T>& g, BiquadHistory<T>& h, T x) {
    const T y = g.b0 * x + g.b1 * h.x1 + g.b0 * h.x2 - g.a1 * h.y1 - g.a2 * h.y2;
    h.x2 = h.x1;
    h.x1 = x;
    h.y2 = h.y1;
    h.y1 = y;
    return y;
  }
};

template <typename T, bool kHighPass>
class BiquadTweakedButterworth final : public IQhFilter {
 public:
  static constexpr double kCutoffScale = TweakedButterworth::kCutoffScale;
  static constexpr double kMinCutoff = TweakedButterworth::kMinCutoff;
  static constexpr double kResonanceScale = TweakedButterworth::kResonanceScale;

  BiquadTweakedButterworth() = default;
  ~BiquadTweakedButterworth() override = default;

  // The coefficients are recomputed (one tangent) only when cutoff or resonance changed.
  double Process(double in, double cutoff, double resonance) override {
    if (cutoff != m_lastCutoff || resonance != m_lastResonance) UpdateCoefficients(cutoff, resonance);
    return static_cast<double>(TweakedButterworth::Step(m_gains, m_history, static_cast<T>(in)));
  }

  // Stored only: the response follows the normalised cutoff.
  void SetSampleRate(double hz) override { m_sampleRateHz = hz; }
  // A biquad has one mode.
  void SetMode(int) override {}
  void Reset() override {
    m_history = {};
    m_gains = {};
    m_lastCutoff = m_lastResonance = std::numeric_limits<double>::quiet_NaN();
  }

  void SetCutoffCurve(int curve) {
    m_cutoffCurve = curve;
    m_lastCutoff = std::numeric_limits<double>::quiet_NaN();
  }
  int CutoffCurve() const { return m_cutoffCurve; }
  double SampleRate() const { return m_sampleRateHz; }

  // For lanes that run the filter elsewhere: its history, its gains and the cutoff and resonance
  // they were made for (NaN: none yet).
  const BiquadHistory<T>& History() const { return m_history; }
  void SetHistory(const BiquadHistory<T>& history) { m_history = history; }
  const BiquadGains<T>& Gains() const { return m_gains; }
  double GainsCutoff() const { return m_lastCutoff; }
  double GainsResonance() const { return m_lastResonance; }
  // Leaves the gains as Process makes them for this cutoff and resonance.
  void KeepGains(const BiquadGains<T>& gains, double cutoff, double resonance) {
    m_gains = gains;
    m_lastCutoff = cutoff;
    m_lastResonance = resonance;
  }

 private:
  void UpdateCoefficients(double cutoff, double resonance);

  int m_cutoffCurve = kCurveLinear;
  double m_sampleRateHz = 44100.0;
  BiquadHistory<T> m_history = {};
  BiquadGains<T> m_gains = {};
  // Cutoff and resonance the coefficients were made for; NaN forces a recomputation.
  double m_lastCutoff = std::numeric_limits<double>::quiet_NaN();
  double m_lastResonance = std::numeric_limits<double>::quiet_NaN();
};

template <typename T>
using BiquadTweakedButterworthHP = BiquadTweakedButterworth<T, true>;
template <typename T>
using BiquadTweakedButterworthLP = BiquadTweakedButterworth<T, false>;

}  // namespace Quarnholt
