#include "platform/dsp/Butterworth.h"

#include <cmath>
#include <utility>

#include "platform/dsp/DesignMath.h"

namespace Dsp::Butterworth {

namespace {

using DesignMath::Bilinear;
using DesignMath::Complex;

// Prototype poles of the order in params[1], upper half-plane, real pole last.
int Poles(const Params& params, int maxOrder, Complex* poles) {
  const int order = DesignMath::SafeOrder(params[1], maxOrder);
  DesignMath::PrototypePoles(order, 1.0, 1.0, poles);
  return order;
}

double GainLinear(double db) {
  return std::pow(10.0, DesignMath::Limit(db, -48.0, 48.0) / 20.0);
}

struct Band {
  double width;     // pre-warped
  double centre;    // pre-warped, geometric mean of the edges
  Complex centreZ;  // digital point of the centre on the unit circle
  // DC or Nyquist, whichever lies farther from the centre: where the band-stop and the band
  // shelf are normalised to 0 dB, away from the notch and from the sections' resonances.
  Complex farEndZ;
};

Band MakeBand(const Params& params) {
  double low = 0.0;
  double high = 0.0;
  DesignMath::BandEdges(params[2], params[3], params[0], low, high);
  const double centre = std::sqrt(low * high);
  return {high - low, centre, Bilinear(Complex(0.0, centre)), centre < 1.0 ? -1.0 : 1.0};
}

// The two roots of a band transformation, the lower (smaller magnitude) first. Their product
// is centre^2, so one is always below the centre and one above, and a section keeps its part
// of the band while the parameters glide (the square root's own branch would swap them).
void Ordered(Complex& r1, Complex& r2) {
  if (std::abs(r1) > std::abs(r2)) std::swap(r1, r2);
}

// Sections of a band transformation of the prototype. A complex prototype pole gives two
// sections (each of its two roots with its conjugate); the real pole of odd orders gives one
// section from its two roots, which are real or conjugate. With prototype zeros (band shelf)
// each zero is transformed like its pole; without, every section gets the zeros fixed1, fixed2.
template <class Transform>
void BandSections(int order, const Complex* poles, const Complex* zeros, Complex fixed1,
                  Complex fixed2, Transform transform, Cascade& out) {
  out.Clear();
  const int pairs = order / 2;
  for (int k = 0; k < (order + 1) / 2; ++k) {
    Complex p1, p2;
    transform(poles[k], p1, p2);
    Ordered(p1, p2);
    const Complex d1 = Bilinear(p1);
    const Complex d2 = Bilinear(p2);
    Complex q1 = fixed1, q2 = fixed2;
    if (zeros != nullptr) {
      Complex r1, r2;
      transform(zeros[k], r1, r2);
      Ordered(r1, r2);
      q1 = Bilinear(r1);
      q2 = Bilinear(r2);
    }
    if (k == pairs) {
      out.Add(Biquad::FromRoots(d1, d2, q1, q2));
    } else if (zeros != nullptr) {
      out.Add(Biquad::FromRoots(d1, std::conj(d1), q1, std::conj(q1)));
      out.Add(Biquad::FromRoots(d2, std::conj(d2), q2, std::conj(q2)));
    } else {
      out.Add(Biquad::FromRoots(d1, std::conj(d1), fixed1, fixed2));
      out.Add(Biquad::FromRoots(d2, std::conj(d2), fixed1, fixed2));
    }
  }
}

// Low-pass or high-pass shelf sections: the prototype zeros are the poles scaled by
// gain^(1/order), so |H|^2 = (g^2 + w^2n) / (1 + w^2n) before the high-pass mapping.
template <class Map>
void ShelfSections(int order, const Complex* poles, double zeroScale, Map map, Cascade& out) {
  out.Clear();
  const int pairs = order / 2;
  for (int k = 0; k < pairs; ++k) {
    const Complex p = Bilinear(map(poles[k]));
    const Complex z = Bilinear(map(zeroScale * poles[k]));
    out.Add(Biquad::FromRoots(p, std::conj(p), z, std::conj(z)));
  }
  if (order % 2 == 1) {
    const Complex p = Bilinear(map(poles[pairs]));
    const Complex z = Bilinear(map(zeroScale * poles[pairs]));
    out.Add(Biquad::FromRoots(p, 0.0, z, 0.0));
  }
}

}  // namespace

void DesignBandPass(const Params& params, int maxOrder, Cascade& out) {
  Complex poles[kMaxStages];
  const int order = Poles(params, maxOrder, poles);
  const Band band = MakeBand(params);
  BandSections(order, poles, nullptr, 1.0, -1.0,
               [&](Complex p, Complex& r1, Complex& r2) {
                 DesignMath::BandPassRoots(p, band.width, band.centre, r1, r2);
               },
               out);
  out.NormaliseAt(band.centreZ, 1.0);
}

void DesignBandStop(const Params& params, int maxOrder, Cascade& out) {
  Complex poles[kMaxStages];
  const int order = Poles(params, maxOrder, poles);
  const Band band = MakeBand(params);
  BandSections(order, poles, nullptr, band.centreZ, std::conj(band.centreZ),
               [&](Complex p, Complex& r1, Complex& r2) {
                 DesignMath::BandStopRoots(p, band.width, band.centre, r1, r2);
               },
               out);
  out.NormaliseAt(band.farEndZ, 1.0);
}

void DesignLowShelf(const Params& params, int maxOrder, Cascade& out) {
  Complex poles[kMaxStages];
  const int order = Poles(params, maxOrder, poles);
  const double corner = DesignMath::Prewarp(DesignMath::Normalised(params[2], params[0]));
  const double gain = GainLinear(params[3]);
  ShelfSections(order, poles, std::pow(gain, 1.0 / order),
                [&](Complex s) { return corner * s; }, out);
  out.NormaliseAt(1.0, gain);
}

void DesignHighShelf(const Params& params, int maxOrder, Cascade& out) {
  Complex poles[kMaxStages];
  const int order = Poles(params, maxOrder, poles);
  const double corner = DesignMath::Prewarp(DesignMath::Normalised(params[2], params[0]));
  const double gain = GainLinear(params[3]);
  ShelfSections(order, poles, std::pow(gain, 1.0 / order),
                [&](Complex s) { return corner / s; }, out);
  out.NormaliseAt(-1.0, gain);
}

void DesignBandShelf(const Params& params, int maxOrder, Cascade& out) {
  Complex poles[kMaxStages];
  const int order = Poles(params, maxOrder, poles);
  const Band band = MakeBand(params);
  const double zeroScale = std::pow(GainLinear(params[4]), 1.0 / order);
  Complex zeros[kMaxStages];
  for (int k = 0; k < (order + 1) / 2; ++k) zeros[k] = zeroScale * poles[k];
  BandSections(order, poles, zeros, 0.0, 0.0,
               [&](Complex p, Complex& r1, Complex& r2) {
                 DesignMath::BandPassRoots(p, band.width, band.centre, r1, r2);
               },
               out);
  out.NormaliseAt(band.farEndZ, 1.0);
}

}  // namespace Dsp::Butterworth
