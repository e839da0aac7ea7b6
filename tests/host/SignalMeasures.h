// Measures the host tests take of what the instrument played and stored: levels, the pitch of a
// clean tone, and little-endian fields of a state chunk.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace host_test {

// Root mean square over [begin, end).
inline double Rms(const std::vector<double>& x, std::size_t begin, std::size_t end) {
  double sum = 0.0;
  for (std::size_t i = begin; i < end; ++i) sum += x[i] * x[i];
  return std::sqrt(sum / static_cast<double>(end - begin));
}

// The largest magnitude over [begin, end), as far as x reaches.
inline double Peak(const std::vector<double>& x, std::size_t begin = 0,
                   std::size_t end = std::numeric_limits<std::size_t>::max()) {
  double p = 0.0;
  for (std::size_t i = begin; i < end && i < x.size(); ++i) p = std::max(p, std::fabs(x[i]));
  return p;
}

// The largest magnitude of every channel from frame `from` on.
inline double Peak(const std::vector<std::vector<double>>& channels, std::size_t from = 0) {
  double p = 0.0;
  for (const auto& channel : channels) p = std::max(p, Peak(channel, from));
  return p;
}

// Frequency of a clean tone from its rising zero crossings (linearly interpolated) in
// [begin, end); 0 when fewer than two crossings lie there.
inline double RisingCrossingHz(const std::vector<double>& x, std::size_t begin, std::size_t end,
                               double rateHz) {
  double first = -1.0, last = -1.0;
  int crossings = 0;
  for (std::size_t i = begin + 1; i < end && i < x.size(); ++i) {
    if (x[i - 1] < 0.0 && x[i] >= 0.0) {
      const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
      if (crossings == 0) first = t;
      last = t;
      ++crossings;
    }
  }
  return crossings < 2 ? 0.0 : (crossings - 1) * rateHz / (last - first);
}

// Little-endian fields of a chunk.
inline std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

inline double Double(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(b[at + i]) << (8 * i);
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

}  // namespace host_test
