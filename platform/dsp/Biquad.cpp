#include "platform/dsp/Biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Dsp {

Biquad Biquad::FromRoots(std::complex<double> p1, std::complex<double> p2,
                         std::complex<double> z1, std::complex<double> z2) {
  // Conjugate or real pairs give real sums and products; the real part drops rounding residue.
  Biquad q;
  q.b0 = 1.0;
  q.b1 = -(z1 + z2).real();
  q.b2 = (z1 * z2).real();
  q.a1 = -(p1 + p2).real();
  q.a2 = (p1 * p2).real();
  return q;
}

std::complex<double> Biquad::ResponseAt(std::complex<double> z) const {
  const std::complex<double> zi = 1.0 / z;
  const std::complex<double> zi2 = zi * zi;
  return (b0 + b1 * zi + b2 * zi2) / (1.0 + a1 * zi + a2 * zi2);
}

void Cascade::Add(const Biquad& stage) {
  if (stageCount < kMaxStages) stages[stageCount++] = stage;
}

std::complex<double> Cascade::ResponseAt(std::complex<double> z) const {
  std::complex<double> h = 1.0;
  for (int s = 0; s < stageCount; ++s) h *= stages[s].ResponseAt(z);
  return h;
}

std::complex<double> Cascade::Response(double normalisedFrequency) const {
  return ResponseAt(std::polar(1.0, 2.0 * std::numbers::pi * normalisedFrequency));
}

namespace {

// Frequency (radians per sample) at which the section's poles resonate: the angle of a complex
// pair, else 0 or pi by the sign of the larger real pole.
double PoleAngle(const Biquad& q) {
  const double disc = q.a1 * q.a1 - 4.0 * q.a2;
  if (disc < 0.0) return std::acos(std::clamp(-q.a1 / (2.0 * std::sqrt(q.a2)), -1.0, 1.0));
  const double root = std::sqrt(disc);
  const double p1 = 0.5 * (-q.a1 + root), p2 = 0.5 * (-q.a1 - root);
  return (std::abs(p1) >= std::abs(p2) ? p1 : p2) >= 0.0 ? 0.0 : std::numbers::pi;
}

void ScaleNumerator(Biquad& q, double scale) {
  q.b0 *= scale;
  q.b1 *= scale;
  q.b2 *= scale;
}

bool Usable(double magnitude) { return magnitude > 1e-12 && std::isfinite(magnitude); }

// |ResponseAt(z)| of the sections. At a real z (DC or Nyquist) every imaginary part that
// ResponseAt forms is a zero, and the complex operations then give real parts that are the real
// operations' results: the real form is the same number without the complex divisions. Where a
// division by zero leaves a non-finite part, both forms give a magnitude that is not usable.
double MagnitudeAt(const Biquad* stages, int count, std::complex<double> z) {
  if (z.imag() != 0.0) {
    std::complex<double> h = 1.0;
    for (int s = 0; s < count; ++s) h *= stages[s].ResponseAt(z);
    return std::abs(h);
  }
  const double zi = 1.0 / z.real();
  const double zi2 = zi * zi;
  double h = 1.0;
  for (int s = 0; s < count; ++s) {
    const Biquad& q = stages[s];
    h *= (q.b0 + q.b1 * zi + q.b2 * zi2) / (1.0 + q.a1 * zi + q.a2 * zi2);
  }
  return std::abs(h);
}

}  // namespace

void Cascade::NormaliseAt(std::complex<double> z, double gain) {
  if (stageCount == 0) return;
  // First every section is brought to 0 dB where its poles resonate, then the remaining
  // correction is shared equally. That keeps the signal between sections at the scale of the
  // input wherever the reference point lies: otherwise a low cutoff leaves one section with a
  // gain of 1e-7 and the next with 1e7, and any coefficient change in a glide turns into a
  // huge transient between them.
  for (int s = 0; s < stageCount; ++s) {
    const double m = MagnitudeAt(&stages[s], 1, std::polar(1.0, PoleAngle(stages[s])));
    if (Usable(m)) ScaleNumerator(stages[s], 1.0 / m);
  }
  const double total = MagnitudeAt(stages, stageCount, z);
  if (!Usable(total)) return;
  const double share = std::pow(gain / total, 1.0 / stageCount);
  for (int s = 0; s < stageCount; ++s) ScaleNumerator(stages[s], share);
}

}  // namespace Dsp
