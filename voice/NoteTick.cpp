#include "voice/NoteTick.h"

#include <algorithm>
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
  const ClickMix mix = ClickMixOf(a);
  const double s = static_cast<double>(m_samplesSinceNoteOn);
  const std::uint32_t j = ClickIndex(s, m_sampleRateHz);
  double chirp = 0.0;
  if (s > m_chirpStartDelay && s < m_chirpStartDelay + m_chirpLength) {
    const double e = Pow20(1.0 - (s - m_chirpStartDelay) / m_chirpLength);
    // The sine is needed only when the chirp is heard; its phase runs on regardless.
    if (mix.chirp != 0.0) chirp = std::sin(m_chirpPhase) * e * mix.chirp * a;
    m_chirpPhase += Pow20(e);
  }
  double transients = 0.0;
  for (int i = 0; i < mix.count; ++i) transients += mix.weight[i] * ClickAt(mix.transient[i], j);
  return chirp - a * transients;
}

// ClickSample's numbers for the frames from the current one on, the mix worked out once: the
// chirp first, then the transients taken off it.
void Note::ClickRun(double a, int frames, double* out) {
  const ClickMix mix = ClickMixOf(a);
  const std::uint32_t first = m_samplesSinceNoteOn;
  // Unless the count wraps within the frames, their times rise: once the chirp and the
  // transients are over they stay over.
  const bool rising = first <= UINT32_MAX - static_cast<std::uint32_t>(frames);
  const double delay = m_chirpStartDelay;
  const double length = m_chirpLength;
  const double end = m_chirpStartDelay + m_chirpLength;
  double phase = m_chirpPhase;
  int f = 0;
  for (; f < frames; ++f) {
    const double s = static_cast<double>(first + static_cast<std::uint32_t>(f));
    if (rising && s >= end) break;
    double chirp = 0.0;
    if (s > delay && s < end) {
      const double e = Pow20(1.0 - (s - delay) / length);
      if (mix.chirp != 0.0) chirp = std::sin(phase) * e * mix.chirp * a;
      phase += Pow20(e);
    }
    out[f] = chirp;
  }
  m_chirpPhase = phase;
  std::fill(out + f, out + frames, 0.0);
  if (mix.count == 0) return;  // chirp - a x (+0) is the chirp
  // Past every heard transient's end the sum is +0 and takes nothing off the chirp.
  std::uint32_t heard = 0;
  for (int i = 0; i < mix.count; ++i)
    heard = std::max(heard, static_cast<std::uint32_t>(kClickTables.length[mix.transient[i]]));
  const double* t0 = kClickTables.samples.data() + kClickTables.start[mix.transient[0]];
  const std::uint32_t n0 = static_cast<std::uint32_t>(kClickTables.length[mix.transient[0]]);
  const double w0 = mix.weight[0];
  const int k1 = mix.count > 1 ? mix.transient[1] : mix.transient[0];
  const double* t1 = kClickTables.samples.data() + kClickTables.start[k1];
  const std::uint32_t n1 = static_cast<std::uint32_t>(kClickTables.length[k1]);
  const double w1 = mix.weight[1];
  const bool two = mix.count > 1;
  for (f = 0; f < frames; ++f) {
    const std::uint32_t j =
        ClickIndex(static_cast<double>(first + static_cast<std::uint32_t>(f)), m_sampleRateHz);
    if (rising && j >= heard) break;
    double transients = 0.0;
    transients += w0 * (j < n0 ? t0[j] : 0.0);
    if (two) transients += w1 * (j < n1 ? t1[j] : 0.0);
    out[f] = out[f] - a * transients;
  }
}

}  // namespace Quarnholt
