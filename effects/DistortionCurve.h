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

  // The same with a reader of W lanes (CurveLanes::Two or CurveLanes::Four) for a curve of at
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

// Lane vectors of the curve readers: two doubles (SSE2, one frame: left, right) or four (AVX2,
// chosen at run time; two frames: left, left, right, right). Code written once for both widths
// is always inlined, and the four-double form only ever into functions compiled for AVX2 (see
// platform/dsp/SimdLanes.h), so no plain caller can end up with an AVX2 copy.
namespace CurveLanes {

using Two = double __attribute__((vector_size(16)));
using Four = double __attribute__((vector_size(32)));

template <class W>
constexpr int kLanes = static_cast<int>(sizeof(W) / sizeof(double));
// Frames per vector: the left channel's frames fill the low lanes, the right channel's the high.
template <class W>
constexpr int kFrames = kLanes<W> / 2;

template <class W>
struct IndexOf;
template <>
struct IndexOf<Two> {
  using Type = std::int32_t __attribute__((vector_size(8)));
  using Unsigned = std::uint32_t __attribute__((vector_size(8)));
};
template <>
struct IndexOf<Four> {
  using Type = std::int32_t __attribute__((vector_size(16)));
  using Unsigned = std::uint32_t __attribute__((vector_size(16)));
};
template <class W>
using Index = typename IndexOf<W>::Type;
// The same indices (never negative) as unsigned, so that addressing needs no sign extension.
template <class W>
using Place = typename IndexOf<W>::Unsigned;

// Every lane x (built lane by lane: 0 + x would turn -0 into +0).
template <class W>
KV_LANES W Splat(double x) {
  if constexpr (kLanes<W> == 2)
    return W{x, x};
  else
    return W{x, x, x, x};
}

// The vector units' own maximum and minimum (a NaN in b is passed on; the order of the
// arguments matters, as in _mm_max_pd / _mm_min_pd). The four-lane forms only inside AVX2 code.
template <class W>
KV_LANES W Max(W a, W b) {
  if constexpr (kLanes<W> == 2)
    return __builtin_ia32_maxpd(a, b);
  else
    return __builtin_ia32_maxpd256(a, b);
}
template <class W>
KV_LANES W Min(W a, W b) {
  if constexpr (kLanes<W> == 2)
    return __builtin_ia32_minpd(a, b);
  else
    return __builtin_ia32_minpd256(a, b);
}

// A value per frame in that frame's lanes of both channels (the second unused in two lanes).
template <class W>
KV_LANES W PerFrame(double first, double second) {
  if constexpr (kLanes<W> == 2)
    return W{first, first};
  else
    return W{first, second, first, second};
}

// Two pairs as one four-lane vector, low then high. The AVX builtins (only inside AVX2 code) let
// the high pair be inserted straight from memory, which keeps the shuffle unit free.
template <class W>
KV_LANES W Join(const double* low, const double* high) {
  static_assert(kLanes<W> == 4);
  Two l, h;
  std::memcpy(&l, low, sizeof l);
  std::memcpy(&h, high, sizeof h);
  return __builtin_ia32_vinsertf128_pd256(__builtin_ia32_pd256_pd(l), h, 1);
}

// The next kFrames frames of both channels.
template <class W>
KV_LANES W LoadFrames(const double* left, const double* right) {
  if constexpr (kLanes<W> == 2)
    return W{*left, *right};
  else
    return Join<W>(left, right);
}

// One frame of both channels in every frame's lanes (a block's last, odd frame).
template <class W>
KV_LANES W LoadFrame(const double* left, const double* right) {
  if constexpr (kLanes<W> == 2)
    return W{*left, *right};
  else
    return W{*left, *left, *right, *right};
}

// The first frames (1..kFrames) frames of v back into both channels.
template <class W>
KV_LANES void StoreFrames(double* left, double* right, W v, int frames) {
  if constexpr (kLanes<W> == 4) {
    if (frames == 2) {
      const Two l = __builtin_ia32_pd_pd256(v);
      const Two r = __builtin_ia32_vextractf128_pd256(v, 1);
      std::memcpy(left, &l, sizeof l);
      std::memcpy(right, &r, sizeof r);
      return;
    }
  }
  *left = v[0];
  *right = v[kFrames<W>];
}

// Two neighbouring points per lane: first holds y[index + Offset], second y[index + Offset + 1].
template <int Offset, class W>
KV_LANES void PointPairs(const double* y, const Place<W>& index, W& first, W& second) {
  if constexpr (kLanes<W> == 2) {
    Two a, b;
    std::memcpy(&a, y + index[0] + Offset, sizeof a);
    std::memcpy(&b, y + index[1] + Offset, sizeof b);
    first = __builtin_shufflevector(a, b, 0, 2);
    second = __builtin_shufflevector(a, b, 1, 3);
  } else {
    const W ac = Join<W>(y + index[0] + Offset, y + index[2] + Offset);
    const W bd = Join<W>(y + index[1] + Offset, y + index[3] + Offset);
    first = __builtin_shufflevector(ac, bd, 0, 4, 2, 6);
    second = __builtin_shufflevector(ac, bd, 1, 5, 3, 7);
  }
}

}  // namespace CurveLanes

// The scalar reader's operations, in the same order, in every lane at once (the vector units
// round as the scalar code does). Needs at least one point: its indices are never clamped.
template <class W, std::uint32_t Mode>
struct DistortionCurve::LaneLookup {
  const double* y;  // working points, padded
  W lastIndex;

  KV_LANES W operator()(W x) const {
    using namespace CurveLanes;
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
  const W lastIndex = CurveLanes::Splat<W>(m_lastIndex);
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
    WithLaneLookup<CurveLanes::Two>(shape);
}
