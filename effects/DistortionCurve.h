// A transfer curve: maps an input sample in -1..1 to an output by reading a table of points
// spread evenly over the input range, with one of five interpolations. Every distortion curve
// and every saturator is one of these.
#pragma once

#include <cstdint>
#include <memory>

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

  std::uint16_t PointCount() const { return m_pointCount; }
  double LastIndex() const { return m_lastIndex; }
  std::uint32_t InterpolationMode() const { return m_interpolation; }
  void SetInterpolationMode(std::uint32_t mode) { m_interpolation = mode; }

  // The curve itself: point k belongs to input 2k/(n - 1) - 1.
  double* Points() { return m_points.get(); }
  const double* Points() const { return m_points.get(); }
  const double* WorkingPoints() const { return m_working.get(); }
  std::uint16_t PointCapacity() const { return m_pointsCapacity; }
  std::uint16_t WorkingCapacity() const { return m_workingCapacity; }

 private:
  template <std::uint32_t Mode>
  double LookupIn(double x, const double* y) const;
  template <std::uint32_t Mode>
  void ShapeBlock(double* left, double* right, int frames) const;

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
