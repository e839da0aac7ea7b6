// Resonant four-pole filter (four one-pole stages with feedback from the first pair), giving
// low-pass, high-pass or band-pass outputs.
#pragma once

#include <limits>

#include "voice/IQhFilter.h"

namespace Quarnholt {

class QhFilterPaulKellett final : public IQhFilter {
 public:
  static constexpr int kLowPass = 0;
  static constexpr int kHighPass = 1;
  static constexpr int kBandPass = 2;

  static constexpr int kCurveLinear = 0;
  static constexpr int kCurveSquare = 1;
  static constexpr int kCurveCube = 2;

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
  void RecomputeFeedback() { m_feedback = m_resonance / (1.0 - LimitedCutoff()) + m_resonance; }

  int Mode() const { return m_mode; }
  int CutoffCurve() const { return m_cutoffCurve; }
  double CurvedCutoff() const { return m_curvedCutoff; }
  double CutoffOffset() const { return m_cutoffOffset; }
  double Resonance() const { return m_resonance; }
  double Feedback() const { return m_feedback; }
  double SampleRate() const { return m_sampleRateHz; }

 private:
  friend class OscFilterLanes;  // runs several filters side by side on their state
  friend class TempoDelay;      // runs its two damping filters side by side on their state
  void ForgetProcessedValues() {
    m_processedCutoff = m_processedResonance = std::numeric_limits<double>::quiet_NaN();
  }
  // Curved cutoff plus offset, limited to [0.01, 0.99].
  double LimitedCutoff() const {
    const double f = m_curvedCutoff + m_cutoffOffset;
    return f < 0.01 ? 0.01 : (f > 0.99 ? 0.99 : f);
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
  const double f = LimitedCutoff();
  m_b0 = m_b0 + f * ((in - m_b0) + m_feedback * (m_b0 - m_b1));
  m_b1 = m_b1 + f * (m_b0 - m_b1);
  m_b2 = m_b2 + f * (m_b1 - m_b2);
  m_b3 = m_b3 + f * (m_b2 - m_b3);
  switch (m_mode) {
    case kLowPass:
      return m_b3;
    case kHighPass:
      return in - m_b3;
    case kBandPass:
      return m_b0 - m_b3;
    default:
      return 0.0;
  }
}

inline double QhFilterPaulKellett::Process(double in, double cutoff, double resonance) {
  // The feedback takes a division: it is made again only when cutoff or resonance moved.
  if (cutoff == m_processedCutoff && resonance == m_processedResonance) return ProcessSample(in);
  m_processedCutoff = cutoff;
  m_processedResonance = resonance;
  switch (m_cutoffCurve) {
    case kCurveSquare:
      m_curvedCutoff = cutoff * cutoff;
      break;
    case kCurveCube:
      m_curvedCutoff = cutoff * cutoff * cutoff;
      break;
    default:
      m_curvedCutoff = cutoff;
      break;
  }
  m_resonance = resonance;
  RecomputeFeedback();
  return ProcessSample(in);
}

}  // namespace Quarnholt
