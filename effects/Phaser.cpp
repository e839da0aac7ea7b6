// The four-lane sines pass AVX vectors between always-inlined functions only, so the ABI note
// about passing them to functions compiled without AVX concerns no real call.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "effects/Phaser.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/StereoBuffer.h"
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

KV_LANES Lanes Add(Lanes a, Lanes b) { return _mm_add_pd(a, b); }
KV_LANES Lanes Sub(Lanes a, Lanes b) { return _mm_sub_pd(a, b); }
KV_LANES Lanes Mul(Lanes a, Lanes b) { return _mm_mul_pd(a, b); }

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

using SimdLanes::Load;
using SimdLanes::MaskOf;
using SimdLanes::Splat;
using SimdLanes::Store;

// sin of phases in [0, 2pi), in the lanes of V: sin(p) = -sin(p - pi), folded onto [0, pi/2] and
// summed as the odd series to t^17 (within 1e-13 there; the library sine per frame cost more
// than the chain).
template <class V>
KV_LANES V SineOfPhases(V phase) {
  using Bits = MaskOf<V>;
  const V pi = Splat<V>(std::numbers::pi);
  const Bits signBit = (Bits)Splat<V>(-0.0);
  const V r = phase - pi;
  const Bits sign = (Bits)r & signBit;
  const V magnitude = (V)((Bits)r & ~signBit);
  const V folded = pi - magnitude;
  const V t = magnitude < folded ? magnitude : folded;
  const V t2 = t * t;
  V sum = Splat<V>(kSineSeries[8]);
  for (int k = 7; k >= 0; --k) sum = sum * t2 + Splat<V>(kSineSeries[k]);
  return (V)((Bits)(t * sum) ^ (sign ^ signBit));
}

// The sweep's coefficient for the sines in the lanes.
template <class V>
KV_LANES V CoefficientOf(V sine, double lower, double upper) {
  const V one = Splat<V>(1.0);
  const V d = Splat<V>(lower) + (sine + one) * Splat<V>(0.5) * Splat<V>(upper - lower);
  return (one - d) / (one + d);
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

KV_LANES FrameCoefficients CoefficientsOf(double a, double feedback, double wet) {
  const double a2 = a * a;
  return {_mm_set1_pd(a), _mm_set1_pd(a2), _mm_set1_pd(a2 * feedback), _mm_set1_pd(feedback),
          _mm_set1_pd(wet)};
}

// A frame's two channels in the lanes, left low; the right store last, so one buffer passed as
// both channels keeps the right channel's result as the per-frame form does.
KV_LANES Lanes LoadFrame(const double* left, const double* right) { return _mm_loadh_pd(_mm_load_sd(left), right); }

KV_LANES void StoreFrame(double* left, double* right, Lanes frame) {
  _mm_storel_pd(left, frame);
  _mm_storeh_pd(right, frame);
}

// A piece's sines and coefficients first, in the lanes of V (they do not wait on the stages; the
// phases are padded to a whole vector), then the stages frame by frame. Compiled twice: plain,
// and for AVX2 with four sines per vector and the three-operand forms, which drop the register
// copies that bound the plain loop; the operations are the same.
template <class V>
KV_LANES void RunPieceLanes(double* left, double* right, int n, const double* phase, const double* wet,
                            double* coefficient, double lower, double upper, double feedback,
                            Lanes state[Phaser::kStages], Lanes& lastOut) {
  // Local copies: the lanes type may alias the buffers, and the states must stay in registers.
  Lanes z[Phaser::kStages];
  for (int k = 0; k < Phaser::kStages; ++k) z[k] = state[k];
  Lanes last = lastOut;
  for (int j = 0; j < n; j += SimdLanes::kLanes<V>) {
    Store(coefficient + j, CoefficientOf(SineOfPhases(Load<V>(phase + j)), lower, upper));
  }
  for (int j = 0; j < n; ++j) {
    const Lanes out = RunStages(LoadFrame(left + j, right + j), CoefficientsOf(coefficient[j], feedback, wet[j]), z, last);
    StoreFrame(left + j, right + j, out);
  }
  for (int k = 0; k < Phaser::kStages; ++k) state[k] = z[k];
  lastOut = last;
}

void RunPiecePlain(double* left, double* right, int n, const double* phase, const double* wet, double* coefficient,
                   double lower, double upper, double feedback, Lanes z[Phaser::kStages], Lanes& last) {
  RunPieceLanes<__m128d>(left, right, n, phase, wet, coefficient, lower, upper, feedback, z, last);
}

#if !defined(_WIN32)
KV_AVX2 void RunPieceAvx2(double* left, double* right, int n, const double* phase, const double* wet,
                          double* coefficient, double lower, double upper, double feedback,
                          Lanes z[Phaser::kStages], Lanes& last) {
  RunPieceLanes<__m256d>(left, right, n, phase, wet, coefficient, lower, upper, feedback, z, last);
}
#endif

void RunPiece(double* left, double* right, int n, const double* phase, const double* wet, double* coefficient,
              double lower, double upper, double feedback, Lanes z[Phaser::kStages], Lanes& last) {
#if !defined(_WIN32)
  if (SimdLanes::UseAvx2()) {
    RunPieceAvx2(left, right, n, phase, wet, coefficient, lower, upper, feedback, z, last);
    return;
  }
#endif
  RunPiecePlain(left, right, n, phase, wet, coefficient, lower, upper, feedback, z, last);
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
  double phase[kPiece + 4];
  double coefficient[kPiece + 4];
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
    std::fill(phase + n, phase + n + 4, 0.0);
    RunPiece(io.left + start, io.right + start, n, phase, wet, coefficient, m_lower, m_upper, m_feedback, z, last);
    m_coefficient = coefficient[n - 1];
  }
  StoreState(z, last);
}

}  // namespace Quarnholt
