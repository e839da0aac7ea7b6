// Exponential ADSR envelope. Each segment is a one-pole approach toward a target lying beyond the
// segment's end (1 + ratio for the attack, sustain - ratio for the decay, -ratio for the release),
// so a segment ends after its length in samples while the target ratio sets its curvature: a tiny
// ratio bends it strongly, a large one makes it nearly straight.
//
// Stage lengths are kept as normalised values (0..1 of the time scale) and turned into samples
// whenever the time scale or the sample rate changes, so an envelope lasts the same time at any
// sample rate.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "platform/dsp/SimdLanes.h"

class AdsrEnvelope {
 public:
  static constexpr std::uint32_t kIdle = 0;
  static constexpr std::uint32_t kAttack = 1;
  static constexpr std::uint32_t kDecay = 2;
  static constexpr std::uint32_t kSustain = 3;
  static constexpr std::uint32_t kRelease = 4;

  static constexpr int kDisplayPoints = 116;

  explicit AdsrEnvelope(std::string name);

  // The envelope's "Duration" value 0..1; time scale = max(0.001, v) * 5 s. Stage values are kept.
  void SetTimeScale(double duration);
  // Stage lengths as a fraction 0..1 of the time scale.
  void SetAttack(double v);
  void SetDecay(double v);
  void SetRelease(double v);
  // Sustain level 0..1; a holding note glides to it.
  void SetSustain(double level);
  // "ADSR Envelope Shape" 0..1: 0 strongly curved segments, 1 nearly straight ones.
  void SetShape(double v);
  // Recomputes the stage lengths in samples (and their coefficients) for the new rate.
  void SetSampleRate(double hz);

  // Note on: level 0, attack.
  void Start() {
    m_level = 0.0;
    m_stage = kAttack;
  }
  // Note off: release from the current level; an idle envelope stays idle.
  void Release() {
    if (m_stage != kIdle) m_stage = kRelease;
  }
  // At once idle at level 0 (the end of a voice's fade-out).
  void Stop() {
    m_level = 0.0;
    m_stage = kIdle;
  }

  // One step; returns the level after it.
  double NextSample();
  // Level() then NextSample(), frames times: out[j] = scale * the level before step j. The same
  // numbers as those calls, each stage's steps in a loop of its own (the per-frame switch was a
  // large share of a slow-moving voice's cost).
  void Run(double scale, double* out, int frames);
  // Run for two envelopes at once (a voice's volume and filter envelopes): the steps of both
  // side by side, so that neither waits on the other's; the same numbers as two Runs.
  static void RunTogether(AdsrEnvelope& first, double firstScale, double* firstOut,
                          AdsrEnvelope& second, double secondScale, double* secondOut, int frames);

  // The editor's picture of the envelope, 116 points scaled by amount; attack and release take at
  // most a third of the width each.
  void RenderDisplay(double out[kDisplayPoints], double amount) const;

  std::uint32_t Stage() const { return m_stage; }
  bool IsIdle() const { return m_stage == kIdle; }
  // A step would leave the level as it is: idle, or holding with the sustain glide settled.
  bool IsSteady() const {
    return m_stage == kIdle ||
           (m_stage == kSustain && m_level == m_sustainSmoothState &&
            m_sustainSmoothA * m_sustainSmoothState + m_sustainSmoothB * m_sustain ==
                m_sustainSmoothState);
  }
  double Level() const { return m_level; }
  double AttackSamples() const { return m_attackSamples; }
  double DecaySamples() const { return m_decaySamples; }
  double ReleaseSamples() const { return m_releaseSamples; }
  double Sustain() const { return m_sustain; }
  double SampleRate() const { return m_sampleRateHz; }
  double TimeScaleSeconds() const { return m_timeScaleSeconds; }
  double ShapeValue() const { return m_shapeValue; }
  double AttackRatio() const { return m_attackRatio; }
  double DecayReleaseRatio() const { return m_decayReleaseRatio; }
  const std::string& Name() const { return m_name; }

  // Per-sample factor of a segment of lengthSamples that approaches its end with target ratio;
  // 0 (a one-step segment) for a length of 0 or less.
  static double Coefficient(double lengthSamples, double ratio);

 private:
  // The current stage's step as level = coefficient * level + base, and the bounds whose reach
  // ends it (none: infinities). False where the step is not of that form for the level at hand.
  struct Step {
    double coefficient, base, lowest, highest;
  };
  bool StepOf(Step& step) const;

  void UpdateAttack();
  void UpdateDecay();
  void UpdateRelease();

  std::uint32_t m_stage = kIdle;
  double m_level = 0.0;  // output, 0..1

  // Stage lengths as set, normalised 0..1 of the time scale.
  double m_attackValue = 0.0;
  double m_decayValue = 0.0;
  double m_releaseValue = 0.0;

  double m_attackSamples = 0.0;
  double m_decaySamples = 0.0;
  double m_releaseSamples = 0.0;
  double m_attackCoef = 0.0;
  double m_decayCoef = 0.0;
  double m_releaseCoef = 0.0;
  double m_sustain = 1.0;  // level 0..1
  double m_attackRatio = 0.0;
  double m_decayReleaseRatio = 0.0;
  double m_attackBase = 0.0;
  double m_decayBase = 0.0;
  double m_releaseBase = 0.0;

  double m_sampleRateHz = 44100.0;
  double m_timeScaleSeconds = 0.2;
  double m_shapeValue = 0.0;
  std::string m_name;

  // Glides the held level toward a changed sustain.
  double m_sustainSmoothA = 0.99;
  double m_sustainSmoothB = 1.0 - 0.99;
  double m_sustainSmoothState = 0.0;
};

inline double AdsrEnvelope::NextSample() {
  switch (m_stage) {
    case kAttack:
      m_level = m_attackCoef * m_level + m_attackBase;
      if (m_level >= 1.0) {
        m_level = 1.0;
        m_stage = kDecay;
      }
      break;
    case kDecay:
      m_level = m_decayCoef * m_level + m_decayBase;
      if (m_level <= m_sustain) {
        m_level = m_sustain;
        m_sustainSmoothState = m_sustain;
        m_stage = kSustain;
      }
      break;
    case kSustain:
      m_sustainSmoothState = m_sustainSmoothA * m_sustainSmoothState + m_sustainSmoothB * m_sustain;
      m_level = m_sustainSmoothState;
      break;
    case kRelease:
      m_level = m_releaseCoef * m_level + m_releaseBase;
      if (m_level <= 0.0) {
        m_level = 0.0;
        m_stage = kIdle;
      }
      break;
    default:
      break;
  }
  return m_level;
}

inline void AdsrEnvelope::Run(double scale, double* out, int frames) {
  double level = m_level;
  int j = 0;
  while (j < frames) {
    switch (m_stage) {
      case kAttack: {
        const double c = m_attackCoef;
        const double d = m_attackBase;
        while (j < frames) {
          out[j++] = scale * level;
          level = c * level + d;
          if (level >= 1.0) {
            level = 1.0;
            m_stage = kDecay;
            break;
          }
        }
        break;
      }
      case kDecay: {
        const double c = m_decayCoef;
        const double d = m_decayBase;
        const double sustain = m_sustain;
        while (j < frames) {
          out[j++] = scale * level;
          level = c * level + d;
          if (level <= sustain) {
            level = sustain;
            m_sustainSmoothState = sustain;
            m_stage = kSustain;
            break;
          }
        }
        break;
      }
      case kSustain: {
        const double a = m_sustainSmoothA;
        const double target = m_sustainSmoothB * m_sustain;
        double s = m_sustainSmoothState;
        for (; j < frames; ++j) {
          out[j] = scale * level;
          level = s = a * s + target;
        }
        m_sustainSmoothState = s;
        break;
      }
      case kRelease: {
        const double c = m_releaseCoef;
        const double d = m_releaseBase;
        while (j < frames) {
          out[j++] = scale * level;
          level = c * level + d;
          if (level <= 0.0) {
            level = 0.0;
            m_stage = kIdle;
            break;
          }
        }
        break;
      }
      default: {
        const double held = scale * level;
        for (; j < frames; ++j) out[j] = held;
        break;
      }
    }
  }
  m_level = level;
}

inline bool AdsrEnvelope::StepOf(Step& step) const {
  constexpr double kNone = std::numeric_limits<double>::infinity();
  switch (m_stage) {
    case kAttack:
      step = {m_attackCoef, m_attackBase, -kNone, 1.0};
      return true;
    case kDecay:
      step = {m_decayCoef, m_decayBase, m_sustain, kNone};
      return true;
    case kSustain:
      // The glide steps its state, which the level equals while holding.
      step = {m_sustainSmoothA, m_sustainSmoothB * m_sustain, -kNone, kNone};
      return m_level == m_sustainSmoothState;
    case kRelease:
      step = {m_releaseCoef, m_releaseBase, 0.0, kNone};
      return true;
    default:
      return false;
  }
}

inline void AdsrEnvelope::RunTogether(AdsrEnvelope& first, double firstScale, double* firstOut,
                                      AdsrEnvelope& second, double secondScale, double* secondOut,
                                      int frames) {
  using Quarnholt::SimdLanes::V2;
  const V2 scale = {firstScale, secondScale};
  int j = 0;
  Step a;
  Step b;
  while (j < frames && first.StepOf(a) && second.StepOf(b)) {
    const V2 coefficient = {a.coefficient, b.coefficient};
    const V2 base = {a.base, b.base};
    const V2 lowest = {a.lowest, b.lowest};
    const V2 highest = {a.highest, b.highest};
    V2 level = {first.m_level, second.m_level};
    for (; j < frames; ++j) {
      const V2 out = scale * level;
      firstOut[j] = out[0];
      secondOut[j] = out[1];
      const V2 next = coefficient * level + base;
      if (Quarnholt::SimdLanes::AnyLane((next <= lowest) | (next >= highest))) break;
      level = next;
    }
    // A holding envelope's state is its level.
    first.m_level = level[0];
    second.m_level = level[1];
    if (first.m_stage == kSustain) first.m_sustainSmoothState = level[0];
    if (second.m_stage == kSustain) second.m_sustainSmoothState = level[1];
    if (j == frames) return;
    // A stage ends at frame j: its step taken one by one, as NextSample takes it.
    first.NextSample();
    second.NextSample();
    ++j;
  }
  first.Run(firstScale, firstOut + j, frames - j);
  second.Run(secondScale, secondOut + j, frames - j);
}
