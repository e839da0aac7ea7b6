#include "effects/AudioProcessingUnit.h"

namespace Quarnholt {

AudioProcessingUnit::~AudioProcessingUnit() = default;

void AudioProcessingUnit::SetSampleRate(double hz) { m_sampleRateHz = hz; }

void AudioProcessingUnit::SetBypassed(bool bypassed) {
  if (bypassed == m_bypassed) return;
  m_bypassed = bypassed;
  if (bypassed) {
    m_mix = kFadeStart;
    m_mixStep = -kFadeStep;
  } else {
    m_mix = kFadeInStart;
    m_mixStep = kFadeStep;
  }
}

void AudioProcessingUnit::AdvanceFade(int samples) {
  // Stepping (not mix + n * step) keeps the end point bit-identical to per-sample processing;
  // a fade is at most 200 steps long.
  for (; samples > 0 && IsFading(); --samples) AdvanceFade();
}

}  // namespace Quarnholt
