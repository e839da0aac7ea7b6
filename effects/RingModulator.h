// Ring modulator: multiplies the signal by a carrier built from up to three band-limited
// oscillators at f, 2f and 4f (f up to 4000 Hz). The amount cross-fades from the dry signal to
// the full product x * c through a smoother, so amount changes do not click.
#pragma once

#include <cstdint>

#include "effects/AudioProcessingUnit.h"
#include "platform/dsp/OnePole.h"
#include "voice/PolyBLEP.h"

struct StereoBuffer;

namespace Quarnholt {

class RingModulator : public AudioProcessingUnit {
 public:
  enum WaveformMode : std::int32_t {
    kSine = 0,    // carrier 1
    kPulse = 1,   // carrier 1 as a square
    kSaw = 2,     // carrier 1 as a sawtooth
    kSine2 = 3,   // carrier 1 stepped twice per frame: a sine at 2f
    kSine3 = 4,   // ((c2 - c1) + c3) * 0.3 of the three sines
  };
  static constexpr int kCarrierCount = 3;
  static constexpr double kMaxFrequencyHz = 4000.0;

  RingModulator();
  ~RingModulator() override;

  // Stores the rate in the unit and the carriers and retunes them. A rate that is not positive
  // is ignored (it would give infinite increments).
  void SetSampleRate(double hz) override;

  // "Ring Modulation Amount", raw: the target of the mix smoother.
  void SetAmount(double v) { m_amount = v; }
  // "Ring Modulation Frequency", 0..1 of 4000 Hz; the carriers are retuned at once (also used
  // by the sync button).
  void SetNormalisedFrequency(double v);
  // "Ring Modulation Waveform": mode floor(clamp(v, 0, 1) * 4 + 0.5). Sine, Sine2 and Sine3 set
  // all three carriers to sine; Pulse and Saw change carrier 1 only.
  void SetWaveform(double v);

  // In place over the first frames of both channels.
  void Process(StereoBuffer& io, int frames);

  double Amount() const { return m_amount; }
  double NormalisedFrequency() const { return m_normalisedFrequency; }
  double FrequencyHz() const { return m_maxFrequencyHz * m_normalisedFrequency; }
  std::int32_t Waveform() const { return m_waveformMode; }
  double SmoothedAmount() const { return m_smoothState; }
  const PolyBLEP& Carrier(int index) const { return m_carriers[index]; }

 private:
  // Frames of one piece: the carriers are computed a piece at a time, then mixed in.
  static constexpr int kPieceFrames = 256;

  void Retune();
  template <std::int32_t Mode>
  void ProcessMode(double* left, double* right, int frames);
  // The carrier of each frame, phases first and then the values in SIMD lanes, with the numbers
  // of the frame-by-frame form; false (nothing done) where that would not hold.
  template <std::int32_t Mode>
  bool CarrierInLanes(double* carrier, int frames);
  // The carrier of each frame, one frame after the other.
  template <std::int32_t Mode>
  void CarrierFrameByFrame(double* carrier, int frames);
  // x (1 - k) + (x k) c with a moving weight k: the smoother and the fade step every frame.
  void MixMoving(double* left, double* right, const double* carrier, int frames);

  double m_maxFrequencyHz = kMaxFrequencyHz;  // carrier frequency at normalised 1.0
  double m_normalisedFrequency = 0.1;         // 0..1
  double m_amount = 0.0;                      // raw parameter value
  std::int32_t m_waveformMode = kSine;
  double m_smoothA = kSmoothingPole;
  double m_smoothB = kSmoothingStep;
  double m_smoothState = 0.0;  // follows the amount per processed frame
  PolyBLEP m_carriers[kCarrierCount];  // at f, 2f, 4f
};

}  // namespace Quarnholt
