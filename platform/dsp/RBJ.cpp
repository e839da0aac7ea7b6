#include "platform/dsp/RBJ.h"

#include <cmath>
#include <numbers>

#include "platform/dsp/DesignMath.h"

namespace Dsp::RBJ::Design {

namespace {

using DesignMath::Limit;

struct Angle {
  double w0;
  double cosw;
  double sinw;
};

Angle CentreAngle(const Params& params) {
  const double w0 = 2.0 * std::numbers::pi * DesignMath::Normalised(params[1], params[0]);
  return {w0, std::cos(w0), std::sin(w0)};
}

// alpha for a Q; Q is kept off 0 (no damping) and off absurd sizes.
double AlphaFromQ(const Angle& a, double q) { return a.sinw / (2.0 * Limit(q, 1e-4, 1e4)); }

// alpha for a bandwidth in octaves between the -3 dB points, with the cookbook's correction
// for the bilinear warping; the sinh argument is capped so that wide bands near Nyquist stay
// finite (such a band is all skirt anyway).
double AlphaFromOctaves(const Angle& a, double octaves) {
  const double bw = Limit(octaves, 1e-4, 100.0);
  const double arg = 0.5 * std::numbers::ln2 * bw * a.w0 / a.sinw;
  return a.sinw * std::sinh(Limit(arg, 0.0, 20.0));
}

void Store(Cascade& out, double b0, double b1, double b2, double a0, double a1, double a2) {
  Biquad q;
  q.b0 = b0 / a0;
  q.b1 = b1 / a0;
  q.b2 = b2 / a0;
  q.a1 = a1 / a0;
  q.a2 = a2 / a0;
  out.Clear();
  out.Add(q);
}

}  // namespace

void LowPass::Design(const Params& params, Cascade& out) {
  const Angle a = CentreAngle(params);
  const double alpha = AlphaFromQ(a, params[2]);
  const double b1 = 1.0 - a.cosw;
  Store(out, 0.5 * b1, b1, 0.5 * b1, 1.0 + alpha, -2.0 * a.cosw, 1.0 - alpha);
}

void HighPass::Design(const Params& params, Cascade& out) {
  const Angle a = CentreAngle(params);
  const double alpha = AlphaFromQ(a, params[2]);
  const double b0 = 0.5 * (1.0 + a.cosw);
  Store(out, b0, -2.0 * b0, b0, 1.0 + alpha, -2.0 * a.cosw, 1.0 - alpha);
}

void BandPass1::Design(const Params& params, Cascade& out) {
  const Angle a = CentreAngle(params);
  const double alpha = AlphaFromOctaves(a, params[2]);
  Store(out, 0.5 * a.sinw, 0.0, -0.5 * a.sinw, 1.0 + alpha, -2.0 * a.cosw, 1.0 - alpha);
}

void BandStop::Design(const Params& params, Cascade& out) {
  const Angle a = CentreAngle(params);
  const double alpha = AlphaFromOctaves(a, params[2]);
  Store(out, 1.0, -2.0 * a.cosw, 1.0, 1.0 + alpha, -2.0 * a.cosw, 1.0 - alpha);
}

}  // namespace Dsp::RBJ::Design
