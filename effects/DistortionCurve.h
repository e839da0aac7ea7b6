// A transfer curve: maps an input sample in -1..1 to an output by reading a table of points
// spread evenly over the input range, with one of five interpolations. Every distortion curve
// and every saturator is one of these.
#pragma once

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>

#include "platform/dsp/SimdLanes.h"

struct StereoBuffer;

class DistortionCurve {
 public:
  enum Interpolation : std::uint32_t {
    kInterpolateNone = 0,
    kInterpolateLinear = 1,
    kInterpolateCosine = 2,
    kInterpolateCubic = 3,  // also every mode of 5 or more
    kInterpolateHermite = 4,
  };

  static constexpr std::uint16_t kDefaultPointCount = 512;

  // 512 points holding the linear ramp, hermite interpolation.
  DistortionCurve();
  ~DistortionCurve();
  DistortionCurve(const DistortionCurve&) = delete;
  DistortionCurve& operator=(const DistortionCurve&) = delete;

  // An array too small for count is replaced (its old points are lost); one large enough keeps
  // its points. Arrays never shrink.
  void Resize(std::uint16_t count);

  // Points and working points become the ramp -1..1 over the current point count.
  void ResetLinear();

  // Reads table (the points or the working points) at x with the current interpolation. Inputs
  // beyond +-1 read the end points; a NaN input reads the centre of the curve.
  double Lookup(double x, const double* table) const;

  // Snapshots the points into the working points, then shapes the first frames samples of both
  // channels in place, so one block uses one curve even if the points are edited meanwhile.
  void ProcessBlock(StereoBuffer& io, int frames);

  // The snapshot alone: the working points become the points.
  void TakeSnapshot();

  // Calls shape(lookup) once with a reader of the working points in the current mode that takes
  // a frame's two channels in the two lanes of an SSE2 pair (left low): lookup(x) gives in each
  // lane exactly what Lookup(x, WorkingPoints()) gives. The mode is chosen here, once, so the
  // caller's loop over the block is compiled for each mode.
  template <class Shape>
  void WithPairLookup(Shape&& shape) const;

  // The same with a reader of W lanes (SimdLanes::V2 or SimdLanes::V4) for a curve of at
  // least one point; each lane gives what Lookup gives. Always inlined, so that it is compiled
  // for the caller's processor.
  template <class W, class Shape>
  KV_LANES void WithLaneLookup(Shape&& shape) const;

  std::uint16_t PointCount() const { return m_pointCount; }
  double LastIndex() const { return m_lastIndex; }
  std::uint32_t InterpolationMode() const { return m_interpolation; }
  void SetInterpolationMode(std::uint32_t mode) { m_interpolation = mode; }

  // The curve itself: point k belongs to input 2k/(n - 1) - 1.
  double* Points() { return m_points.get(); }
  const double* Points() const { return m_points.get(); }
  const double* WorkingPoints() const { return m_working.get() + kWorkingPadFront; }
  std::uint16_t PointCapacity() const { return m_pointsCapacity; }
  std::uint16_t WorkingCapacity() const { return m_workingCapacity; }

 private:
  // The working points are kept with the end points repeated around them (one before the first,
  // two after the last), so the pair reader takes each neighbourhood with two unaligned loads
  // where the scalar reader clamps its indices; the values read are the same.
  static constexpr int kWorkingPadFront = 1;
  static constexpr int kWorkingPad = 3;

  template <class W, std::uint32_t Mode>
  struct LaneLookup;
  struct ScalarPairLookup;

  template <std::uint32_t Mode>
  double LookupIn(double x, const double* y) const;
  // Writes the repeated end points around the working points.
  void PadWorking();

  std::uint16_t m_pointCount = kDefaultPointCount;
  double m_lastIndex = kDefaultPointCount - 1;  // n - 1, as a position
  int m_lastPoint = kDefaultPointCount - 1;     // highest readable index (0 for an empty curve)
  std::uint32_t m_interpolation = kInterpolateHermite;
  std::unique_ptr<double[]> m_points;
  std::unique_ptr<double[]> m_working;
  std::uint16_t m_pointsCapacity = 0;   // points
  std::uint16_t m_workingCapacity = 0;  // points
};

// Four-point cubic through y1 (t = 0) and y2 (t = 1); y0 and y3 shape the ends. Not Catmull-Rom.
double CubicInterpolate(double y0, double y1, double y2, double y3, double t);

// The scalar reader's operations, in the same order, in every lane at once (the vector units
// round as the scalar code does). Needs at least one point: its indices are never clamped.
template <class W, std::uint32_t Mode>
struct DistortionCurve::LaneLookup {
  const double* y;  // working points, padded
  W lastIndex;

  // Two neighbouring points per lane: first holds y[index + Offset], second y[index + Offset + 1].
  template <int Offset>
  KV_LANES static void PointPairs(const double* y, const Quarnholt::SimdLanes::Place<W>& index,
                                  W& first, W& second) {
    using namespace Quarnholt::SimdLanes;
    if constexpr (kLanes<W> == 2) {
      const V2 a = Load<V2>(y + index[0] + Offset);
      const V2 b = Load<V2>(y + index[1] + Offset);
      first = __builtin_shufflevector(a, b, 0, 2);
      second = __builtin_shufflevector(a, b, 1, 3);
    } else {
      const W ac = Join<W>(y + index[0] + Offset, y + index[2] + Offset);
      const W bd = Join<W>(y + index[1] + Offset, y + index[3] + Offset);
      first = __builtin_shufflevector(ac, bd, 0, 4, 2, 6);
      second = __builtin_shufflevector(ac, bd, 1, 5, 3, 7);
    }
  }

  KV_LANES W operator()(W x) const {
    using namespace Quarnholt::SimdLanes;
    const W one = Splat<W>(1.0);
    const W minusOne = Splat<W>(-1.0);
    // A NaN reads the centre; inputs beyond +-1 read the end points.
    x = x == x ? x : W{};
    x = Min(one, Max(minusOne, x));
    const W p = (x + one) * Splat<W>(0.5) * lastIndex;
    // 0 <= p <= n - 1, so the truncated index needs no clamping and t = p - i is exact.
    const Index<W> index = __builtin_convertvector(p, Index<W>);
    W whole;
    if constexpr (kLanes<W> == 2)
      whole = __builtin_convertvector(index, W);
    else
      whole = __builtin_ia32_cvtdq2pd256(index);
    const W t = p - whole;
    const Place<W> place = reinterpret_cast<const Place<W>&>(index);
    if constexpr (Mode == kInterpolateNone) {
      if constexpr (kLanes<W> == 2)
        return W{y[place[0]], y[place[1]]};
      else
        return W{y[place[0]], y[place[1]], y[place[2]], y[place[3]]};
    } else if constexpr (Mode == kInterpolateLinear) {
      W y1, y2;
      PointPairs<0>(y, place, y1, y2);
      return (one - t) * y1 + t * y2;
    } else if constexpr (Mode == kInterpolateCosine) {
      W r;
      for (int j = 0; j < kLanes<W>; ++j) {
        const double w = (1.0 - std::cos(t[j] * std::numbers::pi)) * 0.5;
        r[j] = w * y[place[j] + 1] + (1.0 - w) * y[place[j]];
      }
      return r;
    } else {
      W y0, y1, y2, y3;
      PointPairs<-1>(y, place, y0, y1);
      PointPairs<1>(y, place, y2, y3);
      const W half = Splat<W>(0.5);
      if constexpr (Mode == kInterpolateHermite) {
        // (a - b) / 2 is (a - b) * 0.5 exactly.
        const W m0 = (y1 - y0) * half + (y2 - y1) * half;
        const W m1 = (y2 - y1) * half + (y3 - y2) * half;
        const W two = Splat<W>(2.0);
        const W three = Splat<W>(3.0);
        const W t2 = t * t;
        const W t3 = t2 * t;
        const W w1 = (two * t3 - three * t2) + one;
        const W w0 = (t3 - two * t2) + t;
        const W v0 = t3 - t2;
        const W w2 = three * t2 - two * t3;
        W r = w1 * y1 + w0 * m0;
        r = r + v0 * m1;
        return r + w2 * y2;
      } else {
        const W a0 = ((y3 - y2) - y0) + y1;
        const W a1 = (y0 - y1) - a0;
        const W a2 = y2 - y0;
        W r = a0 * t * t * t;
        r = r + a1 * t * t;
        r = r + a2 * t;
        r = r + y1;
        // t is below 1; at t = 0 the point itself is returned, as CubicInterpolate does.
        return t == W{} ? y1 : r;
      }
    }
  }
};

// An empty curve: lane by lane through the scalar reader.
struct DistortionCurve::ScalarPairLookup {
  const DistortionCurve* curve;

  __m128d operator()(__m128d x) const {
    double lanes[2];
    _mm_storeu_pd(lanes, x);
    const double* y = curve->WorkingPoints();
    return _mm_set_pd(curve->Lookup(lanes[1], y), curve->Lookup(lanes[0], y));
  }
};

template <class W, class Shape>
KV_LANES void DistortionCurve::WithLaneLookup(Shape&& shape) const {
  const double* y = WorkingPoints();
  const W lastIndex = Quarnholt::SimdLanes::Splat<W>(m_lastIndex);
  switch (m_interpolation) {
    case kInterpolateNone:
      shape(LaneLookup<W, kInterpolateNone>{y, lastIndex});
      break;
    case kInterpolateLinear:
      shape(LaneLookup<W, kInterpolateLinear>{y, lastIndex});
      break;
    case kInterpolateCosine:
      shape(LaneLookup<W, kInterpolateCosine>{y, lastIndex});
      break;
    case kInterpolateHermite:
      shape(LaneLookup<W, kInterpolateHermite>{y, lastIndex});
      break;
    default:
      shape(LaneLookup<W, kInterpolateCubic>{y, lastIndex});
      break;
  }
}

template <class Shape>
void DistortionCurve::WithPairLookup(Shape&& shape) const {
  if (m_pointCount == 0)
    shape(ScalarPairLookup{this});
  else
    WithLaneLookup<Quarnholt::SimdLanes::V2>(shape);
}
