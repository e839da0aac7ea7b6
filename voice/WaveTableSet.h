// One single cycle turned into a series of band-limited copies, one per octave. Table 0 holds the
// most harmonics and is meant for the lowest notes; each following table holds half as many
// harmonics and serves notes up to twice the frequency, so no table is played with harmonics that
// fold back below a third of the sample rate.
#pragma once

#include <cstdint>
#include <memory>

// In-place, unnormalised forward transform X[k] = sum x[n] e^(-2 pi i k n / 4096) on separate
// real and imaginary arrays.
void Fft4096(double re[4096], double im[4096]);

class WaveTableSet {
 public:
  static constexpr int kMaxTables = 32;
  static constexpr std::uint32_t kCycleLength = 4096;  // samples per cycle and per table

  struct Table {
    double topFrequency = 0.0;  // cycles per sample: the table is chosen below this increment
    std::uint32_t length = 0;   // samples
    // length + 1 samples: the last repeats the first, so sample i and its successor sit side by
    // side for every i < length (the oscillators' lanes load them as one pair).
    std::unique_ptr<double[]> samples;
  };

  WaveTableSet() = default;
  ~WaveTableSet() { Clear(); }
  WaveTableSet(const WaveTableSet&) = delete;
  WaveTableSet& operator=(const WaveTableSet&) = delete;

  // Frees every table; the count becomes 0.
  void Clear();

  // Appends the band-limited tables of one cycle; call on an empty (cleared) set. A cycle with
  // nothing but a constant part leaves the set empty.
  void BuildFromWave(const double wave[4096]);

  int Count() const { return m_count; }
  const Table& TableAt(int k) const { return m_tables[k]; }

  // The first table whose top frequency exceeds the increment, else the last one. Count() > 0.
  int TableFor(double incrementCyclesPerSample) const {
    int k = 0;
    const int last = m_count - 1;
    while (k < last && incrementCyclesPerSample >= m_tables[k].topFrequency) ++k;
    return k;
  }

 private:
  // Transforms the kept bins back and appends the table. scale is 0 until the first table fixes
  // it (peak 0.999); the following tables reuse it so that all octaves play equally loud.
  void MakeTable(double* re, double* im, double& scale, double topFrequency);

  std::uint16_t m_count = 0;
  Table m_tables[kMaxTables];
};
