#include "effects/Phaser.h"

#include <cmath>
#include <numbers>

#include "core/StereoBuffer.h"

namespace Quarnholt {

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
}

Phaser::Phaser() { Recompute(); }

Phaser::~Phaser() = default;

void Phaser::SetSampleRate(double hz) {
  if (!(hz > 0.0)) return;
  AudioProcessingUnit::SetSampleRate(hz);
  Recompute();
}

void Phaser::SetRate(double v) {
  m_rateHz = v * kMaxRateHz;
  m_lfoIncrement = m_rateHz / m_sampleRateHz * kTwoPi;
}

void Phaser::Recompute() {
  const double nyquist = m_sampleRateHz / 2.0;
  m_lower = kLowerHz / nyquist;
  m_upper = kUpperHz / nyquist;
  m_lfoIncrement = m_rateHz / m_sampleRateHz * kTwoPi;
}

std::array<double, 2> Phaser::ProcessFrame(const double in[2]) {
  const double s = std::sin(m_lfoPhase);
  m_lfoPhase += m_lfoIncrement;
  if (m_lfoPhase >= kTwoPi) m_lfoPhase -= kTwoPi;

  const double d = m_lower + (s + 1.0) * 0.5 * (m_upper - m_lower);
  const double a = (1.0 - d) / (1.0 + d);
  m_coefficient = a;

  m_gainState = m_gainA * m_gainState + m_gainB * m_depth;
  const double wet = m_mix * m_gainState;

  std::array<double, 2> out;
  for (int ch = 0; ch < 2; ++ch) {
    double x = in[ch] + m_feedback * m_lastOut[ch];
    double* z = m_state[ch];
    for (int k = 0; k < kStages; ++k) {
      const double y = z[k] - a * x;
      z[k] = x + a * y;
      x = y;
    }
    m_lastOut[ch] = x;
    out[ch] = in[ch] + x * wet;
  }
  AdvanceFade();
  return out;
}

void Phaser::Process(StereoBuffer& io, int frames) {
  if (IsSkipped()) return;
  if (m_depth == 0.0) {
    // Nothing to add, but a fade begun meanwhile still ends on time.
    AdvanceFade(frames);
    return;
  }
  double* left = io.left;
  double* right = io.right;
  for (int i = 0; i < frames; ++i) {
    const double in[2] = {left[i], right[i]};
    const std::array<double, 2> out = ProcessFrame(in);
    left[i] = out[0];
    right[i] = out[1];
  }
}

}  // namespace Quarnholt
