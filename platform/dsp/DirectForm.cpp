#include "platform/dsp/DirectForm.h"

#include <cmath>

namespace Dsp {

namespace {

// NaN is carried through so that the caller's "not below the limit" test catches it.
double Larger(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
  return a > b ? a : b;
}

}  // namespace

void DirectFormI::Reset() { *this = DirectFormI(); }

double DirectFormI::Magnitude() const {
  return Larger(Larger(std::abs(m_x1), std::abs(m_x2)), Larger(std::abs(m_y1), std::abs(m_y2)));
}

void DirectFormI::Scale(double factor) {
  m_x1 *= factor;
  m_x2 *= factor;
  m_y1 *= factor;
  m_y2 *= factor;
}

void DirectFormII::Reset() { *this = DirectFormII(); }

double DirectFormII::Magnitude() const { return Larger(std::abs(m_s1), std::abs(m_s2)); }

void DirectFormII::Scale(double factor) {
  m_s1 *= factor;
  m_s2 *= factor;
}

}  // namespace Dsp
