/*
 * Defines the default constructor; every member keeps its in-class initial value.
 */
#include "voice/WaveTableOscillator.h"

WaveTableOscillator::WaveTableOscillator() = default;
