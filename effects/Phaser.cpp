#include "effects/Phaser.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/StereoBuffer.h"
#include "platform/dsp/SimdLanes.h"

namespace Quarnholt {

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
}

Phaser::Phaser() { Recompute(); }

Phaser::~Phaser() = default;

void Phaser::SetSampleRate(double hz) {
  if (!(hz > 0.0)) return;
  AudioProcessingUnit::SetSampleRate(hz);
  Recompute();
}

void Phaser::SetRate(double v) {
  m_rateHz = v * kMaxRateHz;
  m_lfoIncrement = m_rateHz / m_sampleRateHz * kTwoPi;
}

void Phaser::Recompute() {
  const double nyquist = m_sampleRateHz / 2.0;
  m_lower = kLowerHz / nyquist;
  m_upper = kUpperHz / nyquist;
  m_lfoIncrement = m_rateHz / m_sampleRateHz * kTwoPi;
}

namespace {

using Lanes = __m128d;

Lanes Add(Lanes a, Lanes b) { return _mm_add_pd(a, b); }
Lanes Sub(Lanes a, Lanes b) { return _mm_sub_pd(a, b); }
Lanes Mul(Lanes a, Lanes b) { return _mm_mul_pd(a, b); }

// (-1)^k / (2k + 1)!
constexpr std::array<double, 9> kSineSeries = [] {
  std::array<double, 9> c{};
  double term = 1.0;
  for (int k = 0; k < 9; ++k) {
    c[k] = term;
    term = -term / ((2.0 * k + 2.0) * (2.0 * k + 3.0));
  }
  return c;
}();

// sin of two phases in [0, 2pi): sin(p) = -sin(p - pi), folded onto [0, pi/2] and summed as the
// odd series to t^17 (within 1e-13 there; the library sine per frame cost more than the chain).
Lanes SineOfPhases(Lanes phase) {
  const Lanes pi = _mm_set1_pd(std::numbers::pi);
  const Lanes signBit = _mm_set1_pd(-0.0);
  const Lanes r = Sub(phase, pi);
  const Lanes sign = _mm_and_pd(r, signBit);
  const Lanes magnitude = _mm_andnot_pd(signBit, r);
  const Lanes t = _mm_min_pd(magnitude, Sub(pi, magnitude));
  const Lanes t2 = Mul(t, t);
  Lanes sum = _mm_set1_pd(kSineSeries[8]);
  for (int k = 7; k >= 0; --k) sum = Add(Mul(sum, t2), _mm_set1_pd(kSineSeries[k]));
  return _mm_xor_pd(Mul(t, sum), _mm_xor_pd(sign, signBit));
}

// The sweep's coefficient for two sines.
Lanes CoefficientOf(Lanes sine, double lower, double upper) {
  const Lanes one = _mm_set1_pd(1.0);
  const Lanes d = Add(_mm_set1_pd(lower),
                      Mul(Mul(Add(sine, one), _mm_set1_pd(0.5)), _mm_set1_pd(upper - lower)));
  return _mm_div_pd(Sub(one, d), Add(one, d));
}

// One frame of both channels (in the lanes) through the six stages and the feedback. Stages go
// in pairs: the pair's second output is (z2 - a z1) + a^2 x, and the first stage's input x is
// in + f * last, so the frame's chain from the last output is three multiply-adds long instead
// of six stages plus the feedback.
struct FrameCoefficients {
  Lanes a, a2, a2Feedback, feedback, wet;
};

KV_LANES Lanes RunStages(Lanes in, const FrameCoefficients& c, Lanes z[Phaser::kStages], Lanes& last) {
  const Lanes x = Add(in, Mul(c.feedback, last));
  const Lanes y1 = Sub(z[0], Mul(c.a, x));
  const Lanes y2 = Add(Add(Sub(z[1], Mul(c.a, z[0])), Mul(c.a2, in)), Mul(c.a2Feedback, last));
  z[0] = Add(x, Mul(c.a, y1));
  z[1] = Add(y1, Mul(c.a, y2));
  const Lanes y3 = Sub(z[2], Mul(c.a, y2));
  const Lanes y4 = Add(Sub(z[3], Mul(c.a, z[2])), Mul(c.a2, y2));
  z[2] = Add(y2, Mul(c.a, y3));
  z[3] = Add(y3, Mul(c.a, y4));
  const Lanes y5 = Sub(z[4], Mul(c.a, y4));
  const Lanes y6 = Add(Sub(z[5], Mul(c.a, z[4])), Mul(c.a2, y4));
  z[4] = Add(y4, Mul(c.a, y5));
  z[5] = Add(y5, Mul(c.a, y6));
  last = y6;
  return Add(in, Mul(y6, c.wet));
}

FrameCoefficients CoefficientsOf(double a, double feedback, double wet) {
  const double a2 = a * a;
  return {_mm_set1_pd(a), _mm_set1_pd(a2), _mm_set1_pd(a2 * feedback), _mm_set1_pd(feedback),
          _mm_set1_pd(wet)};
}

// A frame's two channels in the lanes, left low; the right store last, so one buffer passed as
// both channels keeps the right channel's result as the per-frame form does.
Lanes LoadFrame(const double* left, const double* right) { return _mm_loadh_pd(_mm_load_sd(left), right); }

void StoreFrame(double* left, double* right, Lanes frame) {
  _mm_storel_pd(left, frame);
  _mm_storeh_pd(right, frame);
}

}  // namespace

void Phaser::LoadState(Lanes z[kStages], Lanes& last) const {
  for (int k = 0; k < kStages; ++k) z[k] = _mm_set_pd(m_state[1][k], m_state[0][k]);
  last = _mm_set_pd(m_lastOut[1], m_lastOut[0]);
}

void Phaser::StoreState(const Lanes z[kStages], Lanes last) {
  for (int k = 0; k < kStages; ++k) {
    _mm_storel_pd(&m_state[0][k], z[k]);
    _mm_storeh_pd(&m_state[1][k], z[k]);
  }
  _mm_storel_pd(&m_lastOut[0], last);
  _mm_storeh_pd(&m_lastOut[1], last);
}

std::array<double, 2> Phaser::ProcessFrame(const double in[2]) {
  const double a =
      _mm_cvtsd_f64(CoefficientOf(SineOfPhases(_mm_set1_pd(m_lfoPhase)), m_lower, m_upper));
  m_lfoPhase += m_lfoIncrement;
  if (m_lfoPhase >= kTwoPi) m_lfoPhase -= kTwoPi;
  m_coefficient = a;

  m_gainState = m_gainA * m_gainState + m_gainB * m_depth;
  const double wet = m_mix * m_gainState;

  Lanes z[kStages];
  Lanes last;
  LoadState(z, last);
  const Lanes out = RunStages(_mm_set_pd(in[1], in[0]), CoefficientsOf(a, m_feedback, wet), z, last);
  StoreState(z, last);
  AdvanceFade();
  std::array<double, 2> result;
  _mm_storel_pd(&result[0], out);
  _mm_storeh_pd(&result[1], out);
  return result;
}

void Phaser::Process(StereoBuffer& io, int frames) {
  if (IsSkipped()) return;
  if (m_depth == 0.0) {
    // Nothing to add, but a fade begun meanwhile still ends on time.
    AdvanceFade(frames);
    return;
  }
  // In pieces that stay in the first-level cache: the serial LFO phase, gain and fade first, the
  // sines and coefficients of the piece in lanes, then the stages frame by frame.
  constexpr int kPiece = 64;
  alignas(16) double phase[kPiece + 1];
  alignas(16) double coefficient[kPiece + 1];
  double wet[kPiece];
  Lanes z[kStages];
  Lanes last;
  LoadState(z, last);
  // Outside a fade, with the gain smoother settled, every frame's wet weight is the same: only
  // the LFO phase is left to step frame by frame.
  const bool steady = !IsFading() && StaysPut(m_gainA * m_gainState + m_gainB * m_depth, m_gainState);
  for (int start = 0; start < frames; start += kPiece) {
    const int n = std::min(kPiece, frames - start);
    if (steady) {
      const double w = m_mix * m_gainState;
      double p = m_lfoPhase;
      for (int j = 0; j < n; ++j) {
        phase[j] = p;
        p += m_lfoIncrement;
        if (p >= kTwoPi) p -= kTwoPi;
        wet[j] = w;
      }
      m_lfoPhase = p;
    } else {
      for (int j = 0; j < n; ++j) {
        phase[j] = m_lfoPhase;
        m_lfoPhase += m_lfoIncrement;
        if (m_lfoPhase >= kTwoPi) m_lfoPhase -= kTwoPi;
        m_gainState = m_gainA * m_gainState + m_gainB * m_depth;
        wet[j] = m_mix * m_gainState;
        AdvanceFade();
      }
    }
    if (n % 2 != 0) phase[n] = 0.0;
    // The piece's sines and coefficients first, two frames at a time: they do not wait on one
    // another, so they run at the units' rate, where worked out beside the stages their long
    // chains held the stages' recursion up.
    const double lower = m_lower;
    const double upper = m_upper;
    for (int j = 0; j < n; j += 2)
      _mm_store_pd(coefficient + j, CoefficientOf(SineOfPhases(_mm_load_pd(phase + j)), lower, upper));
    double* left = io.left + start;
    double* right = io.right + start;
    const double feedback = m_feedback;
    for (int j = 0; j < n; ++j) {
      const Lanes out = RunStages(LoadFrame(left + j, right + j), CoefficientsOf(coefficient[j], feedback, wet[j]),
                                  z, last);
      StoreFrame(left + j, right + j, out);
    }
    m_coefficient = coefficient[n - 1];
  }
  StoreState(z, last);
}

}  // namespace Quarnholt
