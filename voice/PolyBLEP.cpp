/*
 * Defaulted constructor and destructor; the oscillator's sample formulas all live inline.
 */
#include "voice/PolyBLEP.h"

PolyBLEP::PolyBLEP() = default;

PolyBLEP::~PolyBLEP() = default;
