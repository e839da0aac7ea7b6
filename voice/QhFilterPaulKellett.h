// Resonant four-pole filter (four one-pole stages with feedback from the first pair), giving
// low-pass, high-pass or band-pass outputs.
#pragma once

#include <limits>

#include "platform/dsp/SimdLanes.h"
#include "voice/IQhFilter.h"

namespace Quarnholt {

// Four-double vectors returned by value would change the calling convention of plain code; the
// lane callers only ever inline these formulas into code compiled for such vectors.

// The four stages' state.
template <class T>
struct PaulKellettState {
  T b0, b1, b2, b3;
};

// The filter's formulas, for one filter (T = double, M = bool) or for lanes of filters side by
// side (GCC vector types, M their masks): the same operations in the same order, so that lanes
// give each filter's numbers. Always inlined, into code compiled for the caller's width.
struct PaulKellett {
  // The cutoff the stages run at: curved cutoff plus offset, limited to [0.01, 0.99].
  template <class T>
  KV_LANES static T Limited(T f) {
    const T low = SimdLanes::Splat<T>(0.01);
    const T high = SimdLanes::Splat<T>(0.99);
    return f < low ? low : (f > high ? high : f);
  }
  // The feedback of resonance r at limited cutoff f.
  template <class T>
  KV_LANES static T Feedback(T r, T f) {
    return r / (1.0 - f) + r;
  }
  // One sample x through the stages. Without kFeedback the feedback term is left out: only for a
  // feedback of 0 and a finite b0 - b1, where it adds a zero that changes nothing but the sign of
  // a zero x - b0 (which only an input of zero gives).
  template <bool kFeedback = true, class T>
  KV_LANES static PaulKellettState<T> Step(const PaulKellettState<T>& s, T x, T f,
                                                         T feedback) {
    PaulKellettState<T> n;
    if constexpr (kFeedback)
      n.b0 = s.b0 + f * ((x - s.b0) + feedback * (s.b0 - s.b1));
    else
      n.b0 = s.b0 + f * (x - s.b0);
    n.b1 = s.b1 + f * (n.b0 - s.b1);
    n.b2 = s.b2 + f * (n.b1 - s.b2);
    n.b3 = s.b3 + f * (n.b2 - s.b3);
    return n;
  }
  // The output of the stepped state n for input x: low-pass, high-pass, band-pass, else 0.
  template <class T, class M>
  KV_LANES static T Output(const PaulKellettState<T>& n, T x, M lowPass, M highPass,
                                         M bandPass) {
    const T zero = SimdLanes::Splat<T>(0.0);
    return lowPass ? n.b3 : (highPass ? x - n.b3 : (bandPass ? n.b0 - n.b3 : zero));
  }
};

class QhFilterPaulKellett final : public IQhFilter {
 public:
  static constexpr int kLowPass = 0;
  static constexpr int kHighPass = 1;
  static constexpr int kBandPass = 2;

  QhFilterPaulKellett();
  ~QhFilterPaulKellett() override;

  // Curves the cutoff, stores cutoff and resonance, recomputes the feedback, then one sample.
  double Process(double in, double cutoff, double resonance) override;
  // Sample rate is stored only: the response follows the normalised cutoff.
  void SetSampleRate(double hz) override { m_sampleRateHz = hz; }
  void SetMode(int mode) override { m_mode = mode; }
  void Reset() override;

  // One sample with the stored curved cutoff, offset and feedback. An input of exactly 0 gives 0
  // and leaves the state as it is.
  double ProcessSample(double in);

  // For owners that drive the filter through ProcessSample. Each makes Process compute its
  // feedback again.
  void SetCutoffCurve(int curve) {
    m_cutoffCurve = curve;
    ForgetProcessedValues();
  }
  void SetCurvedCutoff(double cutoff) {
    m_curvedCutoff = cutoff;
    ForgetProcessedValues();
  }
  void SetCutoffOffset(double offset) {
    m_cutoffOffset = offset;
    ForgetProcessedValues();
  }
  void SetResonance(double resonance) {
    m_resonance = resonance;
    ForgetProcessedValues();
  }
  // feedback = r / (1 - f) + r with f the limited cutoff.
  void RecomputeFeedback() { m_feedback = PaulKellett::Feedback(m_resonance, LimitedCutoff()); }
  // Curved cutoff plus offset, limited to [0.01, 0.99].
  double LimitedCutoff() const { return PaulKellett::Limited(m_curvedCutoff + m_cutoffOffset); }

  int Mode() const { return m_mode; }
  int CutoffCurve() const { return m_cutoffCurve; }
  double CurvedCutoff() const { return m_curvedCutoff; }
  double CutoffOffset() const { return m_cutoffOffset; }
  double Resonance() const { return m_resonance; }
  double Feedback() const { return m_feedback; }
  double SampleRate() const { return m_sampleRateHz; }

  // For lanes that run the filter elsewhere: its state, and the cutoff and resonance Process last
  // made the feedback for (NaN: none).
  PaulKellettState<double> State() const { return {m_b0, m_b1, m_b2, m_b3}; }
  void SetState(const PaulKellettState<double>& s) {
    m_b0 = s.b0;
    m_b1 = s.b1;
    m_b2 = s.b2;
    m_b3 = s.b3;
  }
  double ProcessedCutoff() const { return m_processedCutoff; }
  double ProcessedResonance() const { return m_processedResonance; }
  // Leaves the filter as Process leaves it for this cutoff and resonance, with the curved cutoff
  // and feedback it made from them.
  void KeepProcessed(double cutoff, double resonance, double curvedCutoff, double feedback) {
    m_processedCutoff = cutoff;
    m_processedResonance = resonance;
    m_curvedCutoff = curvedCutoff;
    m_resonance = resonance;
    m_feedback = feedback;
  }

 private:
  void ForgetProcessedValues() {
    m_processedCutoff = m_processedResonance = std::numeric_limits<double>::quiet_NaN();
  }

  int m_mode = kLowPass;
  int m_cutoffCurve = kCurveLinear;
  double m_curvedCutoff = 0.99;  // 0..1
  double m_resonance = 0.0;      // 0..1
  double m_feedback = 0.0;
  double m_cutoffOffset = 0.0;
  double m_sampleRateHz = 44100.0;
  // Cutoff and resonance Process last made the feedback for; NaN when it must make it again.
  double m_processedCutoff = std::numeric_limits<double>::quiet_NaN();
  double m_processedResonance = std::numeric_limits<double>::quiet_NaN();
  double m_b0 = 0.0;
  double m_b1 = 0.0;
  double m_b2 = 0.0;
  double m_b3 = 0.0;
};

inline double QhFilterPaulKellett::ProcessSample(double in) {
  if (in == 0.0) return 0.0;
  const PaulKellettState<double> n = PaulKellett::Step(State(), in, LimitedCutoff(), m_feedback);
  SetState(n);
  return PaulKellett::Output(n, in, m_mode == kLowPass, m_mode == kHighPass, m_mode == kBandPass);
}

inline double QhFilterPaulKellett::Process(double in, double cutoff, double resonance) {
  // The feedback takes a division: it is made again only when cutoff or resonance moved.
  if (cutoff == m_processedCutoff && resonance == m_processedResonance) return ProcessSample(in);
  m_processedCutoff = cutoff;
  m_processedResonance = resonance;
  m_curvedCutoff = Quarnholt::CurvedCutoff(cutoff, m_cutoffCurve == kCurveSquare, m_cutoffCurve == kCurveCube);
  m_resonance = resonance;
  RecomputeFeedback();
  return ProcessSample(in);
}

}  // namespace Quarnholt
