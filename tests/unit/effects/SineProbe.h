// Measures how a block-processing unit passes a steady sine: runs the sine through until the
// unit has settled, then compares the output's RMS with the input's over whole periods.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/StereoBuffer.h"

// Gain (linear, both channels together) of unit at frequency hz and sample rate rate, processed
// in blocks of blockFrames.
template <class Unit>
double SineGain(Unit& unit, double hz, double rate, int blockFrames = 512) {
  const int periods = std::max(20, static_cast<int>(hz * 0.25));  // at least a quarter second
  const int window = static_cast<int>(std::lround(periods * rate / hz));
  const int settle = static_cast<int>(rate * 0.25) + window;
  const int total = settle + window;
  StereoBuffer io;
  io.Grow(blockFrames);
  double inPower = 0.0;
  double outPower = 0.0;
  for (int start = 0; start < total; start += blockFrames) {
    const int n = std::min(blockFrames, total - start);
    std::vector<double> in(n);
    for (int i = 0; i < n; ++i) {
      in[i] = 0.5 * std::sin(2.0 * std::numbers::pi * hz * (start + i) / rate);
      io.left[i] = in[i];
      io.right[i] = -in[i];
    }
    unit.Process(io, n);
    for (int i = 0; i < n; ++i) {
      if (start + i < settle) continue;
      inPower += 2.0 * in[i] * in[i];
      outPower += io.left[i] * io.left[i] + io.right[i] * io.right[i];
    }
  }
  return std::sqrt(outPower / inPower);
}

inline double ToDb(double gain) { return 20.0 * std::log10(gain); }
