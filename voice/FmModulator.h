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
};

}  // namespace Quarnholt
