// The effect chain's distortion section as one unit: sample-rate reduction, bit crusher, gate,
// the curve distortion and the dynamic shaper, always in that order.
//
// The plug-in holds two: the display copy, which the editor reads and edits and which never
// processes sound, and the audio copy, which block processing runs. Both receive every parameter
// change and curve operation, display copy first.
#pragma once

#include "effects/Distortion.h"
#include "effects/DynShaper.h"

struct StereoBuffer;

namespace Quarnholt {
class DistortionDataProvider;
}

class DistortionStage {
 public:
  static constexpr double kNoCrushBits = 64.0;

  // bank may still be empty; the distortion's Init loads the curves once it is built.
  explicit DistortionStage(const Quarnholt::DistortionDataProvider* bank);
  ~DistortionStage();
  DistortionStage(const DistortionStage&) = delete;
  DistortionStage& operator=(const DistortionStage&) = delete;

  // "Distortion Unit On/Off": only exactly 0.0 switches off the bit crusher, the gate, the
  // reduction and the curve at once, and fades the shaper out.
  void SetUnitOnOff(double v);
  // "Bit-Crash Quantization": q = v^2, bits 64 at q = 1 (no crushing), else 63q + 1.
  void SetQuantization(double v);
  // Reset: the rate for the distortion and the shaper.
  void SetSampleRate(double hz);
  // Reset: the distortion's scratch pair grows to frames and is cleared. Not for the audio thread.
  bool SetBlockSize(int frames);

  // In place over the first frames of both channels. envToDistortion scales the drive and
  // envToShaper the shaping amount, frame by frame; either may be null.
  void Process(StereoBuffer& io, const double* envToDistortion, const double* envToShaper,
               int frames);
  // Every sample becomes trunc(steps * x) / steps, truncated in double, unless the crusher is
  // off or q = 1.
  void ProcessBitCrusher(StereoBuffer& io, int frames);

  Quarnholt::Distortion& DistortionUnit() { return m_distortion; }
  const Quarnholt::Distortion& DistortionUnit() const { return m_distortion; }
  Quarnholt::DynShaper& Shaper() { return m_shaper; }
  const Quarnholt::DynShaper& Shaper() const { return m_shaper; }

  bool IsBitCrusherOff() const { return m_bitCrusherOff; }
  double Quantization() const { return m_quantization; }
  double Bits() const { return m_bits; }
  double Steps() const { return m_steps; }

 private:
  bool m_bitCrusherOff = false;
  double m_quantization = 1.0;   // q, 0..1; 1.0 = no crushing
  double m_bits = kNoCrushBits;
  double m_steps = 18446744073709551616.0;  // 2^bits
  Quarnholt::Distortion m_distortion;
  Quarnholt::DynShaper m_shaper;  // destroyed before the distortion
};
