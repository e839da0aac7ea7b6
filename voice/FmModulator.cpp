/*
 * Constructs the FM modulator: 10000 Hz range, rate 0.1, depth 0.
 */
#include "voice/FmModulator.h"

namespace Quarnholt {

FmModulator::FmModulator() : Modulator(10000.0, 0.1, 0.0) {}

FmModulator::~FmModulator() = default;

}  // namespace Quarnholt
