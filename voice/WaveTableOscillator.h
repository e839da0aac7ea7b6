// Plays a WaveTableSet: per sample it picks the octave table whose top frequency lies above the
// current increment and reads it with linear interpolation. It holds only a pointer to the set,
// so the set must outlive every oscillator that reads it.
#pragma once

#include <cmath>
#include <cstdint>

#include "voice/WaveTableSet.h"

// A phase in cycles wrapped into [0, 1). A value that rounds up to 1.0 (a tiny negative phase
// plus one) and anything not finite become 0, so a table index made from it is always valid.
inline double WrapPhase(double cycles) {
  if (!std::isfinite(cycles)) return 0.0;
  const double f = cycles - std::floor(cycles);
  return f < 1.0 ? f : 0.0;
}

class WaveTableOscillator {
 public:
  // No set, phase 0, increment 0, 44100 Hz.
  WaveTableOscillator();

  // One sample at the current phase; then the phase advances by the increment. Without a set,
  // or with an empty one, the output is 0 and the phase still advances.
  double Read();

  // Null leaves the oscillator silent.
  void SetWaveTableSet(const WaveTableSet* set) {
    m_set = set;
    m_table = 0;
  }
  void SetPhase(double cycles) { m_phase = WrapPhase(cycles); }
  void SetIncrement(double cyclesPerSample) { m_increment = cyclesPerSample; }
  void SetSampleRate(double hz) { m_sampleRateHz = hz; }

  const WaveTableSet* WaveTables() const { return m_set; }
  // The table the last sample was read from (kept while the increment fits it).
  int TableIndex() const { return m_table; }
  // Whether Read would keep the current table for every increment in [lowest, highest].
  bool KeepsTable(double lowest, double highest) const {
    const int last = m_set != nullptr ? m_set->Count() - 1 : -1;
    const int k = m_table;
    return k >= 0 && k <= last && (k == last || highest < m_set->TableAt(k).topFrequency) &&
           (k == 0 || lowest >= m_set->TableAt(k - 1).topFrequency);
  }
  double Phase() const { return m_phase; }
  double Increment() const { return m_increment; }
  double SampleRate() const { return m_sampleRateHz; }

 private:
  void Advance() {
    double p = m_phase + m_increment;
    if (p >= 1.0) p -= 1.0;
    // Only an increment outside [0, 1) or a broken one takes the slow path.
    if (!(p >= 0.0 && p < 1.0)) p = WrapPhase(p);
    m_phase = p;
  }

  const WaveTableSet* m_set = nullptr;  // not owned
  int m_table = 0;  // the table the last sample was read from; kept while the increment fits it
  double m_phase = 0.0;                 // cycles, kept in [0, 1)
  double m_increment = 0.0;             // cycles per sample
  double m_sampleRateHz = 44100.0;
};

inline double WaveTableOscillator::Read() {
  double value = 0.0;
  if (m_set != nullptr && m_set->Count() > 0) {
    // The increment moves little from sample to sample: the last table is checked first.
    const int last = m_set->Count() - 1;
    int k = m_table;
    const bool fits = k <= last && (k == last || m_increment < m_set->TableAt(k).topFrequency) &&
                      (k == 0 || m_increment >= m_set->TableAt(k - 1).topFrequency);
    if (!fits) m_table = k = m_set->TableFor(m_increment);
    const WaveTableSet::Table& t = m_set->TableAt(k);
    // The phase stays in [0, 1) and the length is a power of two, so x < length exactly.
    const double x = static_cast<double>(t.length) * m_phase;
    const std::uint32_t i = static_cast<std::uint32_t>(x);
    const std::uint32_t next = i + 1 < t.length ? i + 1 : 0;
    const double a = t.samples[i];
    value = a + (t.samples[next] - a) * (x - static_cast<double>(i));
  }
  Advance();
  return value;
}
