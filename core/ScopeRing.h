// The oscilloscope history: 980 points written by the audio block, drawn by the scope control.
#pragma once

#include <array>
#include <cstdint>

struct ScopePoint {
  double d0 = 0.0;
  double d1 = 0.0;
  double left = 0.0;   // output, averaged with the next frame
  double right = 0.0;
  double lfo1 = 0.0;
  double lfo2 = 0.0;
  double lfo3 = 0.0;
  double volumeEnvelope = 0.0;
  double filterEnvelope = 0.0;
  bool gap = false;  // filler points are drawn as a gap
};

struct ScopeRing {
  static constexpr std::uint16_t kPoints = 980;

  std::uint16_t pointCount = kPoints;
  // Overwritten in place, never reallocated: the editor paints from it while blocks write.
  std::array<ScopePoint, kPoints> points{};
  int writePosition = 0;  // the slot the next point overwrites, so also the oldest point

  // pointCount blank points, write position 0.
  void Reset();
  void Store(const ScopePoint& point) {
    points[writePosition] = point;
    writePosition = writePosition + 1 >= pointCount ? 0 : writePosition + 1;
  }
};
