#include "effects/DistortionStage.h"

#include <cmath>

#include "core/StereoBuffer.h"

DistortionStage::DistortionStage(const Quarnholt::DistortionDataProvider* bank)
    : m_distortion(bank) {}

DistortionStage::~DistortionStage() = default;

void DistortionStage::SetUnitOnOff(double v) {
  const bool off = v == 0.0;
  m_bitCrusherOff = off;
  m_distortion.SetOff(off);
  m_shaper.SetBypassed(off);
}

void DistortionStage::SetQuantization(double v) {
  double q = v * v;
  // Above 1 (or NaN) there is nothing left to crush.
  if (!(q < 1.0)) q = 1.0;
  m_quantization = q;
  m_bits = q == 1.0 ? kNoCrushBits : q * 63.0 + 1.0;
  m_steps = std::exp2(m_bits);
}

void DistortionStage::SetSampleRate(double hz) {
  m_distortion.SetSampleRate(hz);
  m_shaper.SetSampleRate(hz);
}

bool DistortionStage::SetBlockSize(int frames) { return m_distortion.SetBlockSize(frames); }

void DistortionStage::ProcessBitCrusher(StereoBuffer& io, int frames) {
  if (m_bitCrusherOff || m_quantization == 1.0) return;
  const double steps = m_steps;
  double* left = io.left;
  double* right = io.right;
  // Truncated in double: an integer conversion would overflow near 64 bits, where a product
  // is already whole and passes unchanged.
  for (int i = 0; i < frames; ++i) {
    left[i] = std::trunc(steps * left[i]) / steps;
    right[i] = std::trunc(steps * right[i]) / steps;
  }
}

void DistortionStage::Process(StereoBuffer& io, const double* envToDistortion,
                              const double* envToShaper, int frames) {
  if (frames <= 0) return;
  m_distortion.ProcessSampleRateReduction(io, frames);
  ProcessBitCrusher(io, frames);
  m_distortion.ProcessGate(io, frames);
  m_distortion.Process(io, envToDistortion, frames);
  m_shaper.Process(io, envToShaper, frames);
}
