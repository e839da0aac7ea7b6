// Second-order sections and the cascade a design produces. Coefficients are normalised so that
// a0 = 1:  y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2].
// A first-order section is a biquad with b2 = a2 = 0.
#pragma once

#include <complex>

namespace Dsp {

struct Biquad {
  double b0 = 1.0;
  double b1 = 0.0;
  double b2 = 0.0;
  double a1 = 0.0;
  double a2 = 0.0;

  // The section whose numerator has the zeros z1, z2 and whose denominator has the poles
  // p1, p2 (digital roots; each pair is complex-conjugate or real; a root at 0 drops an order).
  static Biquad FromRoots(std::complex<double> p1, std::complex<double> p2,
                          std::complex<double> z1, std::complex<double> z2);

  // Transfer function at the point z of the complex plane.
  std::complex<double> ResponseAt(std::complex<double> z) const;
};

// Enough for order-8 low/high-pass and order-4 band designs.
inline constexpr int kMaxStages = 4;

struct Cascade {
  Biquad stages[kMaxStages];
  int stageCount = 0;  // sections in use, 0 passes the signal through

  void Clear() { stageCount = 0; }
  // Appends a section; ignored once kMaxStages are in use.
  void Add(const Biquad& stage);

  std::complex<double> ResponseAt(std::complex<double> z) const;
  // Response at a frequency given as a fraction of the sample rate (0 to 0.5).
  std::complex<double> Response(double normalisedFrequency) const;

  // Scales the whole cascade so that its magnitude at z becomes gain (nothing if it is 0 there).
  void NormaliseAt(std::complex<double> z, double gain);
};

}  // namespace Dsp
