#include "voice/NoteTick.h"

#include <cstdint>

#include "voice/ClickTransients.h"

namespace Quarnholt {

namespace {

inline double Pow20(double x) {
  const double x2 = x * x;
  const double x4 = x2 * x2;
  const double x16 = x4 * x4 * x4 * x4;
  return x16 * x4;
}

}  // namespace

void Note::Tick() { TickWithBend(m_bendRatio ? *m_bendRatio : 1.0); }

void Note::UpdatePitch(double pitchFactor) {
  UpdatePitchWithBend(pitchFactor, m_bendRatio ? *m_bendRatio : 1.0);
}

double Note::ClickSample(double a) {
  const double s = static_cast<double>(m_samplesSinceNoteOn);
  // Position in the transients; anything past the longest one reads as silence.
  const double position = s * kClickTableRate / m_sampleRateHz;
  const std::uint32_t j = position < 8192.0 ? static_cast<std::uint32_t>(position) : 8192u;
  double w0 = 0.0;
  double w1 = 0.0;
  double w2 = 0.0;
  double w3 = 0.0;
  double w4 = 0.0;
  if (a <= 0.2) {
    w0 = 5.0 * a;
  } else if (a <= 0.4) {
    w1 = 5.0 * (a - 0.2);
    w0 = 1.0 - w1;
  } else if (a <= 0.6) {
    w2 = 5.0 * (a - 0.4);
    w1 = 1.0 - w2;
  } else if (a <= 0.8) {
    w3 = 5.0 * (a - 0.6);
    w2 = 1.0 - w3;
  } else {
    w4 = 5.0 * (a - 0.8);
    w3 = 1.0 - w4;
    w0 = w4 * w4;
  }
  double chirp = 0.0;
  if (s > m_chirpStartDelay && s < m_chirpStartDelay + m_chirpLength) {
    const double e = Pow20(1.0 - (s - m_chirpStartDelay) / m_chirpLength);
    // The sine is needed only when the chirp is heard; its phase runs on regardless.
    if (w0 != 0.0) chirp = std::sin(m_chirpPhase) * e * w0 * a;
    m_chirpPhase += Pow20(e);
  }
  double transients = 0.0;
  if (w1 != 0.0) transients += w1 * ClickAt(0, j);
  if (w2 != 0.0) transients += w2 * ClickAt(1, j);
  if (w3 != 0.0) transients += w3 * ClickAt(2, j);
  if (w4 != 0.0) transients += w4 * ClickAt(3, j);
  return chirp - a * transients;
}

}  // namespace Quarnholt
