// A curve saturator with a smoothed amount and gain. The output saturator drives the end of the
// effect chain (it runs even when the effects are bypassed); each filter unit has one more at its
// input. Below a threshold of smoothed amount the saturated signal is cross-faded in from dry,
// so small amounts colour the sound instead of switching it hard.
//
// No on/off fade: the unit works whenever its amount is not 0 and does nothing at all otherwise.
#pragma once

#include <cstdint>

#include "base/StereoBuffer.h"
#include "effects/AudioProcessingUnit.h"
#include "effects/DistortionCurve.h"
#include "platform/dsp/OnePole.h"

namespace Quarnholt {

class DistortionDataProvider;

class Saturator : public AudioProcessingUnit {
 public:
  // Which bank table the curve is loaded from.
  static constexpr std::uint32_t kOutputCurve = 0;  // the output saturator
  static constexpr std::uint32_t kInputCurve = 1;   // a filter unit's input drive

  static constexpr double kGainTarget = 5.0;
  static constexpr int kInitialScratchFrames = 1024;

  explicit Saturator(std::uint32_t curveSource);
  ~Saturator() override;
  Saturator(const Saturator&) = delete;
  Saturator& operator=(const Saturator&) = delete;

  // Copies the source's bank table into the curve (linear interpolation) and sets the output
  // saturator's cross-fade (threshold 0.5, scale 2.0) and the smoothing pair; smoother states
  // are kept. A bank without the table leaves the curve as it was.
  void LoadCurve(const DistortionDataProvider& bank);

  // The raw parameter value ("Output Saturation" or "Filter Input Drive"), 0..1.
  void SetAmount(double v) { m_amount = v; }
  // Smoothed amount below which the output cross-fades from dry; the wet weight is amount *
  // scale there. The input saturators use 0.25 and 4.0.
  void SetThreshold(double threshold) { m_threshold = threshold; }
  void SetScale(double scale) { m_scale = scale; }

  // Grows the scratch pair to frames (never shrinks) and clears it; false when the allocation
  // failed, in which case the old pair stays. Not for the audio thread.
  bool GrowScratch(int frames);

  // In place over the first frames of both channels. Blocks longer than the scratch pair are
  // worked in pieces.
  void Process(StereoBuffer& io, int frames);

  double Amount() const { return m_amount; }
  double Threshold() const { return m_threshold; }
  double Scale() const { return m_scale; }
  double SmoothedAmount() const { return m_amountState; }
  double SmoothedGain() const { return m_gainState; }
  double AmountSmoothA() const { return m_amountA; }
  double AmountSmoothB() const { return m_amountB; }
  double GainSmoothA() const { return m_gainA; }
  double GainSmoothB() const { return m_gainB; }
  std::uint32_t CurveSource() const { return m_curveSource; }
  DistortionCurve& Curve() { return m_curve; }
  const DistortionCurve& Curve() const { return m_curve; }
  const StereoBuffer& Scratch() const { return m_scratch; }

 private:
  void ProcessPiece(double* left, double* right, int frames);
  // ProcessPiece's shaping through the pair reader (any curve, one buffer as both channels too),
  // and in four lanes (two frames), compiled for AVX2: points and separate channels only.
  static void ShapePiecePlain(Saturator& self, double* left, double* right, int frames, bool settled);
  static void ShapePieceAvx2(Saturator& self, double* left, double* right, int frames, bool settled);
  // Settled: both smoothers hold their values for the whole piece. W: the lanes' vector.
  template <bool Settled, class W, class Lookup>
  void ShapePiece(const Lookup& lookup, double* left, double* right, int frames);

  double m_amount = 0.0;     // raw parameter value, 0..1
  double m_threshold = 0.5;  // smoothed amount
  double m_scale = 2.0;      // wet weight per unit of smoothed amount below the threshold
  double m_gainTarget = kGainTarget;
  // Before the curve is loaded the smoothers use the slower pair.
  double m_amountA = 0.99;
  double m_amountB = 0.01;
  double m_amountState = 0.0;
  double m_gainA = 0.99;
  double m_gainB = 0.01;
  double m_gainState = 0.0;  // rises from 0 towards the target while the unit works
  DistortionCurve m_curve;
  std::uint32_t m_curveSource;
  StereoBuffer m_scratch;  // the block's copy that the curve shapes
};

}  // namespace Quarnholt
