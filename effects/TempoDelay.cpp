#include "effects/TempoDelay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace Quarnholt {

namespace {

void SetUpDamping(QhFilterPaulKellett& f) {
  f.SetMode(QhFilterPaulKellett::kLowPass);
  f.SetCurvedCutoff(TempoDelay::kDampingCutoff);
  f.SetResonance(0.0);
  f.RecomputeFeedback();
}

}  // namespace

TempoDelay::TempoDelay()
    : m_capacity(kInitialCapacity),
      m_leftLine(new double[kInitialCapacity]()),
      m_rightLine(new double[kInitialCapacity]()) {
  SetUpDamping(m_leftDamping);
  SetUpDamping(m_rightDamping);
}

TempoDelay::~TempoDelay() = default;

bool TempoDelay::Reallocate(std::int32_t samples) {
  std::unique_ptr<double[]> left(new (std::nothrow) double[samples]());
  std::unique_ptr<double[]> right(new (std::nothrow) double[samples]());
  if (!left || !right) return false;
  m_leftLine = std::move(left);
  m_rightLine = std::move(right);
  m_capacity = samples;
  m_leftPosition = m_rightPosition = 0;
  return true;
}

void TempoDelay::SetSampleRate(double hz) {
  AudioProcessingUnit::SetSampleRate(hz);
  // In floating point first, so no rate can overflow the count; NaN and rates below one sample
  // per line give a single sample. Lines are never sized for more than kMaxLineRateHz.
  const double wanted = kLineSecondsFactor * std::trunc(std::min(hz, kMaxLineRateHz) * m_maximumSeconds);
  constexpr double kMax = static_cast<double>(std::numeric_limits<std::int32_t>::max());
  const std::int32_t samples =
      wanted >= 1.0 ? static_cast<std::int32_t>(std::min(wanted, kMax)) : 1;
  // Lines of the right size are kept, zeroed, rather than made anew: a host's set-up calls
  // repeat the rate, and every reset comes here.
  if (samples == m_capacity) {
    ClearLines();
    m_leftPosition = m_rightPosition = 0;
  } else {
    Reallocate(samples);
  }
  m_leftDamping.Reset();
  m_rightDamping.Reset();
}

bool TempoDelay::GrowLines(int samples) {
  if (samples <= m_capacity) return true;
  return Reallocate(samples);
}

void TempoDelay::ClearLines() {
  std::fill(m_leftLine.get(), m_leftLine.get() + m_capacity, 0.0);
  std::fill(m_rightLine.get(), m_rightLine.get() + m_capacity, 0.0);
}

void TempoDelay::SetDamping(double v) {
  for (QhFilterPaulKellett* f : {&m_leftDamping, &m_rightDamping}) {
    f->SetCurvedCutoff(v);
    f->RecomputeFeedback();
  }
}

void TempoDelay::SetSpread(double v) {
  m_spread = v;
  const double s = (v - 0.5) * 0.25;
  m_leftFactor = 1.0 + s;
  m_rightFactor = 1.0 - s;
}

void TempoDelay::RefreshBeatLength(double bpm) {
  if (!(bpm > 0.0) || bpm == m_lastTempoBpm) return;
  m_lastTempoBpm = bpm;
  m_beatLengthSeconds = 1.0 / (bpm / 60.0);
}

std::uint64_t TempoDelay::LineLength(double factor) const {
  // Limited in floating point before truncation: a long beat or a NaN cannot wrap the count.
  const double samples = m_beatLengthSeconds * factor * m_sampleRateHz;
  const double capacity = static_cast<double>(m_capacity);
  if (samples >= capacity) return static_cast<std::uint64_t>(m_capacity);
  if (samples >= 1.0) return static_cast<std::uint64_t>(samples);
  return 1;
}

void TempoDelay::BeginBlock() {
  m_leftLength = LineLength(m_leftFactor);
  m_rightLength = LineLength(m_rightFactor);
  if (m_leftPosition >= m_leftLength) m_leftPosition %= m_leftLength;
  if (m_rightPosition >= m_rightLength) m_rightPosition %= m_rightLength;
}

void TempoDelay::ProcessBlock(double* left, double* right, int frames) {
  BeginBlock();
  for (int i = 0; i < frames; ++i) ProcessFrame(left[i], right[i]);
}

}  // namespace Quarnholt
