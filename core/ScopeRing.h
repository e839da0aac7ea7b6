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

  // Overwritten in place, never reallocated: the editor paints from it while blocks write. The
  // writers (under the plug-in lock) store every value whole through Store and Fill; the editor
  // reads through Point, PointCount and WritePosition. Each point's values are whole, though a
  // paint may meet a point that is half the old one and half the new.
  std::uint16_t pointCount = kPoints;
  std::array<ScopePoint, kPoints> points{};
  int writePosition = 0;  // the slot the next point overwrites, so also the oldest point

  // pointCount blank points, write position 0.
  void Reset();
  void Store(const ScopePoint& point);
  // Every point becomes point; the write position stays.
  void Fill(const ScopePoint& point);

  ScopePoint Point(int index) const;
  int PointCount() const;
  int WritePosition() const;
};
