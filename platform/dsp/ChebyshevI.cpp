#include "platform/dsp/ChebyshevI.h"

#include <algorithm>
#include <cmath>

#include "platform/dsp/DesignMath.h"

namespace Dsp::ChebyshevI {

namespace {

using DesignMath::Complex;

struct Prototype {
  int order;
  double cutoff;   // pre-warped pass-band edge
  double edgeGain; // linear gain of the ripple valleys, 1 / sqrt(1 + eps^2)
  Complex poles[kMaxStages];
};

Prototype MakePrototype(const Params& params, int maxOrder, PrototypeMemo& memo) {
  Prototype p;
  p.order = DesignMath::SafeOrder(params[1], maxOrder);
  p.cutoff = DesignMath::Prewarp(DesignMath::Normalised(params[2], params[0]));
  // Below a thousandth of a decibel the poles run off towards infinity.
  const double rippleDb = DesignMath::Limit(params[3], 1e-4, 60.0);
  if (memo.order != p.order || memo.rippleDb != rippleDb) {
    const double epsilonSquared = std::pow(10.0, rippleDb / 10.0) - 1.0;
    memo.edgeGain = 1.0 / std::sqrt(1.0 + epsilonSquared);
    const double v0 = std::asinh(1.0 / std::sqrt(epsilonSquared)) / p.order;
    DesignMath::PrototypePoles(p.order, std::sinh(v0), std::cosh(v0), memo.poles);
    memo.order = p.order;
    memo.rippleDb = rippleDb;
  }
  p.edgeGain = memo.edgeGain;
  std::copy(memo.poles, memo.poles + kMaxStages, p.poles);
  return p;
}

// Builds the sections from analog poles mapped by map; zero is the digital zero of every
// section (-1 for low-pass, +1 for high-pass); the real pole of odd orders gets one zero.
template <class Map>
void BuildSections(const Prototype& p, Map map, double zero, Cascade& out) {
  out.Clear();
  const int pairs = p.order / 2;
  for (int k = 0; k < pairs; ++k) {
    const Complex z = DesignMath::Bilinear(map(p.poles[k]));
    out.Add(Biquad::FromRoots(z, std::conj(z), zero, zero));
  }
  if (p.order % 2 == 1) {
    const Complex z = DesignMath::Bilinear(map(p.poles[pairs]));
    out.Add(Biquad::FromRoots(z, 0.0, zero, 0.0));
  }
}

}  // namespace

void DesignLowPass(const Params& params, int maxOrder, Cascade& out, PrototypeMemo& memo) {
  const Prototype p = MakePrototype(params, maxOrder, memo);
  BuildSections(p, [&](Complex s) { return p.cutoff * s; }, -1.0, out);
  out.NormaliseAt(1.0, p.order % 2 == 0 ? p.edgeGain : 1.0);
}

void DesignHighPass(const Params& params, int maxOrder, Cascade& out, PrototypeMemo& memo) {
  const Prototype p = MakePrototype(params, maxOrder, memo);
  BuildSections(p, [&](Complex s) { return p.cutoff / s; }, 1.0, out);
  out.NormaliseAt(-1.0, p.order % 2 == 0 ? p.edgeGain : 1.0);
}

}  // namespace Dsp::ChebyshevI
