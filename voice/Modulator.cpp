#include "voice/Modulator.h"

#include <cmath>

namespace Quarnholt {

Modulator::Modulator() : Modulator(20.0, 0.05, 1.0) {}

Modulator::Modulator(double rateRangeHz, double normalisedRate, double depth)
    : m_depth(depth), m_rateRangeHz(rateRangeHz) {
  SetNormalisedRate(normalisedRate);
}

Modulator::~Modulator() = default;

void Modulator::SetSampleRate(double hz) {
  AudioProcessingUnit::SetSampleRate(hz);
  m_rateHz = m_normalisedRate * m_rateRangeHz;
  m_increment = m_rateHz / m_sampleRateHz;
}

void Modulator::SetNormalisedRate(double v) {
  m_normalisedRate = v;
  m_rateHz = m_normalisedRate * m_rateRangeHz;
  m_increment = m_rateHz / m_sampleRateHz;
}

void Modulator::SetRateHz(double rateHz) { SetNormalisedRate(rateHz / m_rateRangeHz); }

void Modulator::SetRateRangeHz(double rangeHz) {
  m_rateRangeHz = rangeHz;
  SetNormalisedRate(m_normalisedRate);
}

}  // namespace Quarnholt

std::string LfoWaveformName(double v) {
  static const char* const kNames[] = {"Sine", "Sine(Pos.)", "Sine(Neg.)", "Sine(Abs.)",
                                       "Sine(Inv.)"};
  const double index = std::floor(4.0 * v + 0.5);
  if (!(index >= 0.0 && index <= 4.0)) return "Unknown";
  return kNames[static_cast<int>(index)];
}
