// A transfer curve: maps an input sample in -1..1 to an output by reading a table of points
// spread evenly over the input range, with one of five interpolations. Every distortion curve
// and every saturator is one of these.
#pragma once

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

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

  template <std::uint32_t Mode>
  struct PairLookup;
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

// The scalar reader's operations, in the same order, on both lanes at once (SSE2 rounds as the
// scalar code does). Needs at least one point: its indices are never clamped.
template <std::uint32_t Mode>
struct DistortionCurve::PairLookup {
  const double* y;  // working points, padded
  __m128d lastIndex;

  __m128d operator()(__m128d x) const {
    const __m128d one = _mm_set1_pd(1.0);
    // A NaN reads the centre; inputs beyond +-1 read the end points.
    x = _mm_andnot_pd(_mm_cmpunord_pd(x, x), x);
    x = _mm_min_pd(one, _mm_max_pd(_mm_set1_pd(-1.0), x));
    const __m128d p = _mm_mul_pd(_mm_mul_pd(_mm_add_pd(x, one), _mm_set1_pd(0.5)), lastIndex);
    // 0 <= p <= n - 1, so the truncated index needs no clamping and t = p - i is exact.
    const __m128i index = _mm_cvttpd_epi32(p);
    const __m128d t = _mm_sub_pd(p, _mm_cvtepi32_pd(index));
    const int iL = _mm_cvtsi128_si32(index);
    const int iR = _mm_cvtsi128_si32(_mm_srli_si128(index, 4));
    if constexpr (Mode == kInterpolateNone) {
      return _mm_loadh_pd(_mm_load_sd(y + iL), y + iR);
    } else if constexpr (Mode == kInterpolateLinear) {
      const __m128d l = _mm_loadu_pd(y + iL);
      const __m128d r = _mm_loadu_pd(y + iR);
      const __m128d y1 = _mm_unpacklo_pd(l, r);
      const __m128d y2 = _mm_unpackhi_pd(l, r);
      return _mm_add_pd(_mm_mul_pd(_mm_sub_pd(one, t), y1), _mm_mul_pd(t, y2));
    } else if constexpr (Mode == kInterpolateCosine) {
      double tl[2];
      _mm_storeu_pd(tl, t);
      const double wL = (1.0 - std::cos(tl[0] * std::numbers::pi)) * 0.5;
      const double wR = (1.0 - std::cos(tl[1] * std::numbers::pi)) * 0.5;
      return _mm_set_pd(wR * y[iR + 1] + (1.0 - wR) * y[iR], wL * y[iL + 1] + (1.0 - wL) * y[iL]);
    } else {
      const __m128d lowL = _mm_loadu_pd(y + iL - 1);
      const __m128d lowR = _mm_loadu_pd(y + iR - 1);
      const __m128d highL = _mm_loadu_pd(y + iL + 1);
      const __m128d highR = _mm_loadu_pd(y + iR + 1);
      const __m128d y0 = _mm_unpacklo_pd(lowL, lowR);
      const __m128d y1 = _mm_unpackhi_pd(lowL, lowR);
      const __m128d y2 = _mm_unpacklo_pd(highL, highR);
      const __m128d y3 = _mm_unpackhi_pd(highL, highR);
      const __m128d half = _mm_set1_pd(0.5);
      if constexpr (Mode == kInterpolateHermite) {
        // (a - b) / 2 is (a - b) * 0.5 exactly.
        const __m128d m0 =
            _mm_add_pd(_mm_mul_pd(_mm_sub_pd(y1, y0), half), _mm_mul_pd(_mm_sub_pd(y2, y1), half));
        const __m128d m1 =
            _mm_add_pd(_mm_mul_pd(_mm_sub_pd(y2, y1), half), _mm_mul_pd(_mm_sub_pd(y3, y2), half));
        const __m128d two = _mm_set1_pd(2.0);
        const __m128d three = _mm_set1_pd(3.0);
        const __m128d t2 = _mm_mul_pd(t, t);
        const __m128d t3 = _mm_mul_pd(t2, t);
        const __m128d w1 = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(two, t3), _mm_mul_pd(three, t2)), one);
        const __m128d w0 = _mm_add_pd(_mm_sub_pd(t3, _mm_mul_pd(two, t2)), t);
        const __m128d v0 = _mm_sub_pd(t3, t2);
        const __m128d w2 = _mm_sub_pd(_mm_mul_pd(three, t2), _mm_mul_pd(two, t3));
        __m128d r = _mm_add_pd(_mm_mul_pd(w1, y1), _mm_mul_pd(w0, m0));
        r = _mm_add_pd(r, _mm_mul_pd(v0, m1));
        return _mm_add_pd(r, _mm_mul_pd(w2, y2));
      } else {
        const __m128d a0 = _mm_add_pd(_mm_sub_pd(_mm_sub_pd(y3, y2), y0), y1);
        const __m128d a1 = _mm_sub_pd(_mm_sub_pd(y0, y1), a0);
        const __m128d a2 = _mm_sub_pd(y2, y0);
        __m128d r = _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(a0, t), t), t);
        r = _mm_add_pd(r, _mm_mul_pd(_mm_mul_pd(a1, t), t));
        r = _mm_add_pd(r, _mm_mul_pd(a2, t));
        r = _mm_add_pd(r, y1);
        // t is below 1; at t = 0 the point itself is returned, as CubicInterpolate does.
        const __m128d atPoint = _mm_cmpeq_pd(t, _mm_setzero_pd());
        return _mm_or_pd(_mm_and_pd(atPoint, y1), _mm_andnot_pd(atPoint, r));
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

template <class Shape>
void DistortionCurve::WithPairLookup(Shape&& shape) const {
  if (m_pointCount == 0) {
    shape(ScalarPairLookup{this});
    return;
  }
  const double* y = WorkingPoints();
  const __m128d lastIndex = _mm_set1_pd(m_lastIndex);
  switch (m_interpolation) {
    case kInterpolateNone:
      shape(PairLookup<kInterpolateNone>{y, lastIndex});
      break;
    case kInterpolateLinear:
      shape(PairLookup<kInterpolateLinear>{y, lastIndex});
      break;
    case kInterpolateCosine:
      shape(PairLookup<kInterpolateCosine>{y, lastIndex});
      break;
    case kInterpolateHermite:
      shape(PairLookup<kInterpolateHermite>{y, lastIndex});
      break;
    default:
      shape(PairLookup<kInterpolateCubic>{y, lastIndex});
      break;
  }
}
