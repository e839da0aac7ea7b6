/*
 * Parameter limits and the analog-prototype arithmetic that the filter designs share: limiting,
 * pre-warping, Butterworth-pattern poles, band transformations and the bilinear map.
 */
#include "platform/dsp/DesignMath.h"

#include <cmath>
#include <numbers>

namespace Dsp::DesignMath {

double Limit(double v, double lo, double hi) {
  // Every comparison with NaN is false, so NaN returns lo.
  if (!(v > lo)) return lo;
  return v < hi ? v : hi;
}

double SafeSampleRate(double hz) { return hz > 0.0 && std::isfinite(hz) ? hz : 44100.0; }

double Normalised(double hz, double sampleRate) {
  return Limit(hz / SafeSampleRate(sampleRate), kMinNormalised, kMaxNormalised);
}

int SafeOrder(double value, int maxOrder) {
  // Adding 0.5 before floor rounds half up (2.5 becomes 3), and NaN becomes 1.
  return static_cast<int>(Limit(std::floor(value + 0.5), 1.0, static_cast<double>(maxOrder)));
}

double Prewarp(double normalised) { return std::tan(std::numbers::pi * normalised); }

Complex Bilinear(Complex s) { return (1.0 + s) / (1.0 - s); }

void PrototypePoles(int order, double sigma, double omega, Complex* poles) {
  const int count = (order + 1) / 2;
  for (int k = 0; k < count; ++k) {
    // Order 2 has one pole, at theta = pi/4, which gives (-0.707 sigma, 0.707 omega).
    const double theta = (2.0 * k + 1.0) * std::numbers::pi / (2.0 * order);
    poles[k] = Complex(-sigma * std::sin(theta), omega * std::cos(theta));
  }
  // For odd orders the last theta is pi/2, and cos(pi/2) is not exactly 0 in floating point.
  if (order % 2 == 1) poles[count - 1] = Complex(-sigma, 0.0);  // exactly real
}

void BandPassRoots(Complex p, double bandwidth, double centre, Complex& r1, Complex& r2) {
  const Complex half = 0.5 * p * bandwidth;
  // The roots have sum p times bandwidth and product centre squared.
  const Complex d = std::sqrt(half * half - centre * centre);
  r1 = half + d;
  r2 = half - d;
}

void BandStopRoots(Complex p, double bandwidth, double centre, Complex& r1, Complex& r2) {
  BandPassRoots(1.0 / p, bandwidth, centre, r1, r2);
}

void BandEdges(double centreHz, double widthHz, double sampleRate, double& low, double& high) {
  const double fs = SafeSampleRate(sampleRate);
  const double width = Limit(widthHz, 0.0, 1e12);
  const double lo = Limit((centreHz - 0.5 * width) / fs, kMinEdge, kMaxEdge - 1e-4);
  // Capping lo at kMaxEdge - 1e-4 keeps hi's range non-empty, and hi stays at least 1e-4 above lo.
  const double hi = Limit((centreHz + 0.5 * width) / fs, lo + 1e-4, kMaxEdge);
  low = Prewarp(lo);
  high = Prewarp(hi);
}

}  // namespace Dsp::DesignMath

