// Phaser: six first-order all-pass stages per channel, their common coefficient swept between
// two corner frequencies by a sine LFO, with feedback from the chain's output. The phased signal
// is added to the full dry signal; the depth (smoothed) and the on/off fade scale only the added
// part.
#pragma once

#include <emmintrin.h>

#include <array>

#include "effects/AudioProcessingUnit.h"
#include "platform/dsp/OnePole.h"

struct StereoBuffer;

namespace Quarnholt {

class Phaser : public AudioProcessingUnit {
 public:
  static constexpr int kStages = 6;
  static constexpr double kLowerHz = 440.0;   // sweep limits
  static constexpr double kUpperHz = 1600.0;
  static constexpr double kMaxRateHz = 10.0;  // LFO rate at "Phaser Rate" 1.0
  static constexpr double kFeedbackScale = 0.999;

  Phaser();
  ~Phaser() override;

  // Stores the rate and recomputes the sweep limits and the LFO increment, so the sweep and the
  // LFO keep their frequencies at any rate. A rate that is not positive is ignored.
  void SetSampleRate(double hz) override;

  // "Phaser Depth", raw: the target of the gain smoother.
  void SetDepth(double v) { m_depth = v; }
  // "Phaser Feedback": feedback = 0.999 * v.
  void SetFeedback(double v) { m_feedback = m_feedbackScale * v; }
  // "Phaser Rate": an LFO of 10 * v Hz.
  void SetRate(double v);

  // One frame (left, right) in, one out.
  std::array<double, 2> ProcessFrame(const double in[2]);

  // Block form of the chain's phaser step, in place: nothing while fully off; with depth 0
  // nothing but the fade advances; otherwise every frame as ProcessFrame gives it, bit for bit.
  void Process(StereoBuffer& io, int frames);
  // Whether the block's frames go through ProcessFrame at all.
  bool IsActive() const { return !IsSkipped() && m_depth != 0.0; }

  double Depth() const { return m_depth; }
  double Feedback() const { return m_feedback; }
  double LfoIncrement() const { return m_lfoIncrement; }  // radians per sample
  double LfoPhase() const { return m_lfoPhase; }          // radians, 0..2pi
  double LowerLimit() const { return m_lower; }           // of the Nyquist frequency
  double UpperLimit() const { return m_upper; }
  double Coefficient() const { return m_coefficient; }
  double SmoothedGain() const { return m_gainState; }

 private:
  void Recompute();
  // The stage states and last outputs with the channels in the lanes, left low.
  void LoadState(__m128d z[kStages], __m128d& last) const;
  void StoreState(const __m128d z[kStages], __m128d last);

  // Every stage of both channels shares the coefficient; the states are per stage.
  double m_coefficient = 0.0;
  double m_state[2][kStages] = {};
  double m_lower;  // sweep limits, normalised to the Nyquist frequency
  double m_upper;
  double m_feedback = 0.5;
  double m_lfoPhase = 0.0;   // radians, 0..2pi
  double m_rateHz = 2.0;     // LFO rate
  double m_lfoIncrement;     // radians per sample
  double m_depth = 0.0;      // raw parameter value
  double m_gainA = kSmoothingPole;
  double m_gainB = kSmoothingStep;
  double m_gainState = 0.0;  // follows the depth per processed frame
  double m_feedbackScale = kFeedbackScale;
  double m_lastOut[2] = {0.0, 0.0};  // the chain's last output per channel, fed back
};

}  // namespace Quarnholt
