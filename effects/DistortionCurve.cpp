#include "effects/DistortionCurve.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "base/StereoBuffer.h"

double CubicInterpolate(double y0, double y1, double y2, double y3, double t) {
  // The ends are returned as given so a curve read at its own points is exact.
  if (t == 1.0) return y2;
  if (t == 0.0) return y1;
  const double a0 = y3 - y2 - y0 + y1;
  const double a1 = y0 - y1 - a0;
  const double a2 = y2 - y0;
  return a0 * t * t * t + a1 * t * t + a2 * t + y1;
}

namespace {

// Shapes both channels in place, kFrames<W> frames at a time; one buffer given as both channels
// only in the two-lane form (the four-lane one is not given it).
template <class W, class Lookup>
KV_LANES void ShapeFrames(const Lookup& lookup, double* left, double* right, int frames) {
  using namespace Quarnholt::SimdLanes;
  constexpr int step = kFrames<W>;
  // One buffer given as both channels is shaped twice, left first, as channel by channel would.
  const bool twice = left == right;
  int k = 0;
  for (; k + step <= frames; k += step) {
    W y = lookup(LoadFrames<W>(left + k, right + k));
    if (kLanes<W> == 2 && twice) y = lookup(Splat<W>(y[0]));
    StoreFrames<W>(left + k, right + k, y, step);
  }
  if (k < frames) StoreFrames<W>(left + k, right + k, lookup(LoadFrame<W>(left + k, right + k)), 1);
}

// Every curve and channel pair: an empty curve through the scalar reader, one buffer as both
// channels in the two-lane form.
void ShapeFramesPlain(const DistortionCurve& curve, double* left, double* right, int frames) {
  curve.WithPairLookup([&](const auto& lookup) {
    ShapeFrames<Quarnholt::SimdLanes::V2>(lookup, left, right, frames);
  });
}

#if KV_HAS_AVX2
// A curve of at least one point on two separate channels.
KV_AVX2 void ShapeFramesAvx2(const DistortionCurve& curve, double* left, double* right, int frames) {
  using Quarnholt::SimdLanes::V4;
  curve.WithLaneLookup<V4>([&](const auto& lookup) __attribute__((always_inline)) {
    ShapeFrames<V4>(lookup, left, right, frames);
  });
}
#endif

void FillRamp(double* data, int count) {
  if (count < 2) {
    if (count == 1) data[0] = -1.0;  // a one-point curve has no slope to spread
    return;
  }
  const double step = 2.0 / (count - 1);
  for (int k = 0; k < count; ++k) data[k] = k * step - 1.0;
}

}  // namespace

DistortionCurve::DistortionCurve()
    : m_points(new double[kDefaultPointCount]),
      m_working(new double[kDefaultPointCount + kWorkingPad]()),
      m_pointsCapacity(kDefaultPointCount),
      m_workingCapacity(kDefaultPointCount) {
  ResetLinear();
}

DistortionCurve::~DistortionCurve() = default;

void DistortionCurve::Resize(std::uint16_t count) {
  if (m_pointsCapacity < count) {
    m_points.reset(new double[count]());
    m_pointsCapacity = count;
  }
  if (m_workingCapacity < count) {
    m_working.reset(new double[count + kWorkingPad]());
    m_workingCapacity = count;
  }
  m_pointCount = count;
  m_lastIndex = static_cast<double>(count) - 1.0;
  m_lastPoint = count > 0 ? count - 1 : 0;
  PadWorking();
}

void DistortionCurve::ResetLinear() {
  FillRamp(m_points.get(), m_pointCount);
  FillRamp(m_working.get() + kWorkingPadFront, m_pointCount);
  PadWorking();
}

void DistortionCurve::PadWorking() {
  if (m_pointCount == 0) return;
  double* w = m_working.get() + kWorkingPadFront;
  w[-1] = w[0];
  w[m_pointCount] = w[m_pointCount - 1];
  w[m_pointCount + 1] = w[m_pointCount - 1];
}

void DistortionCurve::TakeSnapshot() {
  // Two separate arrays: one plain copy.
  if (m_pointCount > 0)
    std::memcpy(m_working.get() + kWorkingPadFront, m_points.get(), m_pointCount * sizeof(double));
  PadWorking();
}

template <std::uint32_t Mode>
inline double DistortionCurve::LookupIn(double x, const double* y) const {
  // A NaN would otherwise become an index; the centre keeps a corrupted sample near silence.
  if (std::isnan(x)) x = 0.0;
  x = x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x);
  const double p = (x + 1.0) * 0.5 * m_lastIndex;
  int i = static_cast<int>(p);
  i = i < 0 ? 0 : (i > m_lastPoint ? m_lastPoint : i);
  const double t = p - i;
  const int i1 = i + 1 < m_lastPoint ? i + 1 : m_lastPoint;

  if constexpr (Mode == kInterpolateNone) {
    return y[i];
  } else if constexpr (Mode == kInterpolateLinear) {
    return (1.0 - t) * y[i] + t * y[i1];
  } else if constexpr (Mode == kInterpolateCosine) {
    const double w = (1.0 - std::cos(t * std::numbers::pi)) * 0.5;
    return w * y[i1] + (1.0 - w) * y[i];
  } else {
    const int i0 = i > 0 ? i - 1 : 0;
    const int i2 = i + 2 < m_lastPoint ? i + 2 : m_lastPoint;
    if constexpr (Mode == kInterpolateHermite) {
      // Tension 0, bias 0.
      const double m0 = (y[i] - y[i0]) / 2.0 + (y[i1] - y[i]) / 2.0;
      const double m1 = (y[i1] - y[i]) / 2.0 + (y[i2] - y[i1]) / 2.0;
      const double t2 = t * t;
      const double t3 = t2 * t;
      return (2.0 * t3 - 3.0 * t2 + 1.0) * y[i] + (t3 - 2.0 * t2 + t) * m0 + (t3 - t2) * m1 +
             (3.0 * t2 - 2.0 * t3) * y[i1];
    } else {
      return CubicInterpolate(y[i0], y[i], y[i1], y[i2], t);
    }
  }
}

double DistortionCurve::Lookup(double x, const double* table) const {
  switch (m_interpolation) {
    case kInterpolateNone:
      return LookupIn<kInterpolateNone>(x, table);
    case kInterpolateLinear:
      return LookupIn<kInterpolateLinear>(x, table);
    case kInterpolateCosine:
      return LookupIn<kInterpolateCosine>(x, table);
    case kInterpolateHermite:
      return LookupIn<kInterpolateHermite>(x, table);
    default:
      return LookupIn<kInterpolateCubic>(x, table);
  }
}

void DistortionCurve::ProcessBlock(StereoBuffer& io, int frames) {
  TakeSnapshot();
  double* left = io.left;
  double* right = io.right;
  if (m_pointCount == 0 || left == right) {
    ShapeFramesPlain(*this, left, right, frames);
    return;
  }
  KV_SIMD_LANES(ShapeFramesPlain, ShapeFramesAvx2)(*this, left, right, frames);
}
