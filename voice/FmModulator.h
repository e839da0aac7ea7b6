// The voice's frequency modulator: a sine LFO with a 10 kHz range whose rate follows the note's
// frequency; its depth is the FM amount, 0 (off) until set.
#pragma once

#include "voice/Modulator.h"

namespace Quarnholt {

class FmModulator final : public Modulator {
 public:
  // 10000 Hz range, normalised rate 0.1 (1000 Hz), depth 0.
  FmModulator();
  ~FmModulator() override;

  // Tick gives 0 and moves nothing: bypassed, or at rate or depth 0 (no FM amount, the usual case).
  bool IsStopped() const { return IsBypassed() || NormalisedRate() == 0.0 || Depth() == 0.0; }
};

}  // namespace Quarnholt
