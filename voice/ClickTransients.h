// The click layer's four sampled transients, which Note::ClickSample cross-fades: synthesised
// once when the library loads, at their own rate. Brightest and shortest first; the last is the
// kick's body click.
#pragma once

#include <array>
#include <cstdint>

namespace Quarnholt {

inline constexpr int kClickTransientCount = 4;
inline constexpr double kClickTableRate = 44100.0;  // the transients' own samples per second
inline constexpr int kClickTotalLength = 1460 + 1953 + 4174 + 5030;  // samples of all four

// The four transients one after another.
struct ClickTables {
  std::array<double, kClickTotalLength> samples{};
  int start[kClickTransientCount] = {};
  int length[kClickTransientCount] = {};
};

extern const ClickTables kClickTables;

// Transient k (limited to 0-3) at kClickTableRate; its length in samples.
const double* ClickTransient(int k, int* length);

// How "Sub-Osc Click" a cross-fades the chirp and the transients: the chirp's weight, and the
// transients heard (at most two), in the order their weighted samples are summed.
struct ClickMix {
  double chirp = 0.0;
  int count = 0;
  int transient[kClickTransientCount] = {};
  double weight[kClickTransientCount] = {};
};
ClickMix ClickMixOf(double a);

// The transients' sample at s samples since note on; anything past the longest reads as silence.
inline std::uint32_t ClickIndex(double s, double sampleRateHz) {
  const double position = s * kClickTableRate / sampleRateHz;
  return position < 8192.0 ? static_cast<std::uint32_t>(position) : 8192u;
}

// Sample j of transient k; past its end, silence.
inline double ClickAt(int k, std::uint32_t j) {
  return j < static_cast<std::uint32_t>(kClickTables.length[k])
             ? kClickTables.samples[kClickTables.start[k] + j]
             : 0.0;
}

}  // namespace Quarnholt
