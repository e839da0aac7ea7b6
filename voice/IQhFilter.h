// Per-sample filter of an oscillator: cutoff and resonance are normalised 0..1, so the response
// they give does not depend on the sample rate.
#pragma once

namespace Quarnholt {

class IQhFilter {
 public:
  // One sample with cutoff 0..1 and resonance 0..1.
  virtual double Process(double in, double cutoff, double resonance) = 0;
  virtual void SetSampleRate(double hz) = 0;
  virtual void SetMode(int mode) = 0;
  // Clears the filter's history.
  virtual void Reset() = 0;
  virtual ~IQhFilter();
};

}  // namespace Quarnholt
