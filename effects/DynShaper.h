// The dynamic shaper: adds a small bump (sine, triangle or pulse) to the signal's magnitude at a
// position along the input range that follows the shaping amount, so turning the amount sweeps
// a fold through the signal's levels. Last unit of the distortion stage.
//
// Its on/off fade scales the shaping amount rather than cross-fading dry and shaped signal; in
// the boost modes it also takes the input gain from 5 times the amount to 1, never through 0.
#pragma once

#include <cstdint>

#include "effects/AudioProcessingUnit.h"

struct StereoBuffer;

namespace Quarnholt {

class DynShaper : public AudioProcessingUnit {
 public:
  static constexpr double kAmountSmoothA = 0.99;
  static constexpr double kAmountSmoothB = 0.01;
  static constexpr double kWidth = 0.25;     // of the bump, on the magnitude axis
  static constexpr double kBumpGain = 0.777;
  static constexpr double kBoostGain = 5.0;  // input gain of the boost modes, times the amount
                                             // (1 + mix (5a - 1) while fading)
  static constexpr int kDisplayCurvePoints = 128;
  static constexpr int kDisplaySinePoints = 120;

  enum Waveform : std::int32_t { kSine = 0, kTriangle = 1, kPulse = 2 };
  enum Mode : std::int32_t { kShaper = 0, kSatShaper = 1, kBoostShaper = 2, kBoostSatShaper = 3 };
  enum Polarity : std::int32_t { kBothSigns = 0, kPositiveOnly = 1, kNegativeOnly = 2 };

  DynShaper();
  ~DynShaper() override;

  // Target amount v^2 of "Dynamic Shaper Amount".
  void SetAmount(double v);
  // Inverted when v is not exactly 0.0.
  void SetInvert(double v) { m_invert = v != 0.0; }
  // floor(clamp(v, 0, 1) * (choices - 1) + 0.5) for each selector.
  void SetWaveform(double v);
  void SetMode(double v);
  void SetPolarity(double v);

  // In place over the first frames of both channels; envelope (0..1 per frame) scales the amount
  // and may be null.
  void Process(StereoBuffer& io, const double* envelope, int frames);

  // One sample shaped at the given amount (0..1).
  double ShapeSample(double x, double amount) const;

  // The transfer curve at 128 inputs from -1 to 0.984375 and one 120-sample sine period, both
  // shaped at the target amount (no smoothing, fade or boost). The middle pointer is not used.
  void RenderDisplay(double* curveOut, const double* unused, double* sineOut) const;

  double TargetAmount() const { return m_target; }
  double SmoothedAmount() const { return m_smoothed; }
  std::int32_t WaveformChoice() const { return m_waveform; }
  std::int32_t ModeChoice() const { return m_mode; }
  std::int32_t PolarityChoice() const { return m_polarity; }
  bool IsInverted() const { return m_invert; }

 private:
  // What one frame's amount fixes for both channels.
  struct FrameShape {
    double amount;
    double low;        // the bump spans low < |x| < low + width
    double bumpScale;  // amount * 0.777, negated when inverted
  };
  FrameShape ShapeFor(double amount) const;
  double Shape(double x, const FrameShape& f) const;
  template <std::int32_t Waveform>
  double ShapeAs(double x, const FrameShape& f) const;
  template <std::int32_t Waveform>
  void ProcessWaveform(StereoBuffer& io, const double* envelope, int frames);
  // Steady: the amount has settled, no fade runs and no envelope moves it: one shape per block.
  // Frames side by side in SIMD lanes.
  template <std::int32_t Waveform, bool Steady>
  void ProcessAs(StereoBuffer& io, const double* envelope, int frames);
  // ProcessAs one frame after the other (the sine bump: its library sine per sample costs more
  // in lanes, where every call spills the vectors).
  template <std::int32_t Waveform, bool Steady>
  void ProcessFrameByFrame(StereoBuffer& io, const double* envelope, int frames);

  double m_a = kAmountSmoothA;
  double m_b = kAmountSmoothB;
  double m_smoothed = 0.0;  // follows the target per sample
  double m_target = 0.0;
  std::int32_t m_waveform = kSine;
  bool m_invert = false;
  std::int32_t m_mode = kShaper;
  std::int32_t m_polarity = kBothSigns;
  double m_displaySine[kDisplaySinePoints];
};

}  // namespace Quarnholt
