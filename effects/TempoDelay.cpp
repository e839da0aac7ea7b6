#include "effects/TempoDelay.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace Quarnholt {

namespace {

void SetUpDamping(QhFilterPaulKellett& f) {
  f.SetMode(QhFilterPaulKellett::kLowPass);
  f.SetCurvedCutoff(TempoDelay::kDampingCutoff);
  f.SetResonance(0.0);
  f.RecomputeFeedback();
}

}  // namespace

TempoDelay::TempoDelay()
    : m_capacity(kInitialCapacity),
      m_leftLine(new double[kInitialCapacity]()),
      m_rightLine(new double[kInitialCapacity]()) {
  SetUpDamping(m_leftDamping);
  SetUpDamping(m_rightDamping);
}

TempoDelay::~TempoDelay() = default;

bool TempoDelay::Reallocate(std::int32_t samples) {
  std::unique_ptr<double[]> left(new (std::nothrow) double[samples]());
  std::unique_ptr<double[]> right(new (std::nothrow) double[samples]());
  if (!left || !right) return false;
  m_leftLine = std::move(left);
  m_rightLine = std::move(right);
  m_capacity = samples;
  m_leftPosition = m_rightPosition = 0;
  return true;
}

void TempoDelay::SetSampleRate(double hz) {
  AudioProcessingUnit::SetSampleRate(hz);
  // In floating point first, so no rate can overflow the count; NaN and rates below one sample
  // per line give a single sample. Lines are never sized for more than kMaxLineRateHz.
  const double wanted = kLineSecondsFactor * std::trunc(std::min(hz, kMaxLineRateHz) * m_maximumSeconds);
  constexpr double kMax = static_cast<double>(std::numeric_limits<std::int32_t>::max());
  const std::int32_t samples =
      wanted >= 1.0 ? static_cast<std::int32_t>(std::min(wanted, kMax)) : 1;
  // Lines of the right size are kept, zeroed, rather than made anew: a host's set-up calls
  // repeat the rate, and every reset comes here.
  if (samples == m_capacity) {
    ClearLines();
    m_leftPosition = m_rightPosition = 0;
  } else {
    Reallocate(samples);
  }
  m_leftDamping.Reset();
  m_rightDamping.Reset();
}

bool TempoDelay::GrowLines(int samples) {
  if (samples <= m_capacity) return true;
  return Reallocate(samples);
}

void TempoDelay::ClearLines() {
  std::fill(m_leftLine.get(), m_leftLine.get() + m_capacity, 0.0);
  std::fill(m_rightLine.get(), m_rightLine.get() + m_capacity, 0.0);
}

void TempoDelay::SetDamping(double v) {
  for (QhFilterPaulKellett* f : {&m_leftDamping, &m_rightDamping}) {
    f->SetCurvedCutoff(v);
    f->RecomputeFeedback();
  }
}

void TempoDelay::SetSpread(double v) {
  m_spread = v;
  const double s = (v - 0.5) * 0.25;
  m_leftFactor = 1.0 + s;
  m_rightFactor = 1.0 - s;
}

void TempoDelay::RefreshBeatLength(double bpm) {
  if (!(bpm > 0.0) || bpm == m_lastTempoBpm) return;
  m_lastTempoBpm = bpm;
  m_beatLengthSeconds = 1.0 / (bpm / 60.0);
}

std::uint64_t TempoDelay::LineLength(double factor) const {
  // Limited in floating point before truncation: a long beat or a NaN cannot wrap the count.
  const double samples = m_beatLengthSeconds * factor * m_sampleRateHz;
  const double capacity = static_cast<double>(m_capacity);
  if (samples >= capacity) return static_cast<std::uint64_t>(m_capacity);
  if (samples >= 1.0) return static_cast<std::uint64_t>(samples);
  return 1;
}

void TempoDelay::BeginBlock() {
  m_leftLength = LineLength(m_leftFactor);
  m_rightLength = LineLength(m_rightFactor);
  if (m_leftPosition >= m_leftLength) m_leftPosition %= m_leftLength;
  if (m_rightPosition >= m_rightLength) m_rightPosition %= m_rightLength;
}

void TempoDelay::ProcessBlock(double* left, double* right, int frames) {
  BeginBlock();
  if (m_leftDamping.Mode() != QhFilterPaulKellett::kLowPass ||
      m_rightDamping.Mode() != QhFilterPaulKellett::kLowPass || left == right) {
    for (int i = 0; i < frames; ++i) ProcessFrame(left[i], right[i]);
    return;
  }
  ProcessLanes(left, right, frames);
}

// ProcessFrame's operations with the channels in the two lanes of SSE2 pairs, left low, and
// everything the frame loop reads held in registers: the damping filters' states, cutoffs and
// feedbacks, the delay's feedback and amount. The block is cut where a position wraps, so within
// a run the lines are read and written at consecutive places; a line sample is read in the frame
// that overwrites it and by no other, so the runs carry nothing from frame to frame through
// memory.
void TempoDelay::ProcessLanes(double* left, double* right, int frames) {
  QhFilterPaulKellett& dampL = m_leftDamping;
  QhFilterPaulKellett& dampR = m_rightDamping;
  const __m128d f = _mm_set_pd(dampR.LimitedCutoff(), dampL.LimitedCutoff());
  const __m128d resonance = _mm_set_pd(dampR.Feedback(), dampL.Feedback());
  const __m128d feedback = _mm_set1_pd(m_feedback);
  const __m128d amount = _mm_set1_pd(m_amount);
  const __m128d zero = _mm_setzero_pd();
  const bool noResonance = dampL.Feedback() == 0.0 && dampR.Feedback() == 0.0;
  const PaulKellettState<double> stateL = dampL.State();
  const PaulKellettState<double> stateR = dampR.State();
  PaulKellettState<SimdLanes::V2> b{_mm_set_pd(stateR.b0, stateL.b0), _mm_set_pd(stateR.b1, stateL.b1),
                              _mm_set_pd(stateR.b2, stateL.b2), _mm_set_pd(stateR.b3, stateL.b3)};
  double* const lineL = m_leftLine.get();
  double* const lineR = m_rightLine.get();
  const std::uint64_t lengthL = m_leftLength;
  const std::uint64_t lengthR = m_rightLength;
  std::uint64_t positionL = m_leftPosition;
  std::uint64_t positionR = m_rightPosition;
  for (int i = 0; i < frames;) {
    const std::uint64_t toWrap = std::min(lengthL - positionL, lengthR - positionR);
    const int run = static_cast<int>(std::min<std::uint64_t>(toWrap, static_cast<std::uint64_t>(frames - i)));
    double* const readL = lineL + positionL;
    double* const readR = lineR + positionR;
    double* const outL = left + i;
    double* const outR = right + i;
    for (int k = 0; k < run; ++k) {
      const __m128d d = _mm_loadh_pd(_mm_load_sd(readL + k), readR + k);
      const __m128d x = _mm_loadh_pd(_mm_load_sd(outL + k), outR + k);
      const __m128d in = _mm_add_pd(_mm_mul_pd(d, feedback), x);
      const __m128d silent = _mm_cmpeq_pd(in, zero);
      const __m128d y = _mm_add_pd(x, _mm_mul_pd(d, amount));
      if (_mm_movemask_pd(silent) == 3) {
        // Both inputs exactly zero (an idle delay): +0.0 into the lines, the filters untouched.
        _mm_storel_pd(readL + k, zero);
        _mm_storeh_pd(readR + k, zero);
        _mm_storel_pd(outL + k, y);
        _mm_storeh_pd(outR + k, y);
        continue;
      }
      PaulKellettState<SimdLanes::V2> n;
      __m128d unusual = silent;
      if (noResonance) {
        // The recursion without its feedback term, a multiply and an add shorter; where b0 - b1
        // is not finite the term is not a zero, and that frame is made again below.
        n = PaulKellett::Step<false>(b, in, f, resonance);
        const __m128d spread = _mm_sub_pd(b.b0, b.b1);
        unusual = _mm_or_pd(unusual, _mm_cmpneq_pd(_mm_sub_pd(spread, spread), zero));
      } else {
        n = PaulKellett::Step(b, in, f, resonance);
      }
      __m128d written = n.b3;
      if (_mm_movemask_pd(unusual) == 0) {
        b = n;
      } else {
        n = PaulKellett::Step(b, in, f, resonance);
        // An input of exactly zero gives +0.0 and leaves that filter's state as it was.
        const auto keep = [silent](__m128d old, __m128d updated) {
          return _mm_or_pd(_mm_and_pd(silent, old), _mm_andnot_pd(silent, updated));
        };
        b = {keep(b.b0, n.b0), keep(b.b1, n.b1), keep(b.b2, n.b2), keep(b.b3, n.b3)};
        written = _mm_andnot_pd(silent, n.b3);
      }
      _mm_storel_pd(readL + k, written);
      _mm_storeh_pd(readR + k, written);
      _mm_storel_pd(outL + k, y);
      _mm_storeh_pd(outR + k, y);
    }
    positionL += run;
    positionR += run;
    if (positionL >= lengthL) positionL = 0;
    if (positionR >= lengthR) positionR = 0;
    i += run;
  }
  dampL.SetState({b.b0[0], b.b1[0], b.b2[0], b.b3[0]});
  dampR.SetState({b.b0[1], b.b1[1], b.b2[1], b.b3[1]});
  m_leftPosition = positionL;
  m_rightPosition = positionR;
}

}  // namespace Quarnholt
