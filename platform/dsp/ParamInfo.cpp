/*
 * Maps a 0..1 control to a native value and back, by the description's scale.
 */
#include "platform/dsp/ParamInfo.h"

#include <cmath>

namespace Dsp {

double ParamInfo::ControlToNative(double control) const {
  switch (m_scale) {
    case Scale::kLogarithmic:
      return m_min * std::pow(m_max / m_min, control);
    case Scale::kInteger:
      // Rounds half up: Order(8) with control 0.5 gives floor(1 + 3.5 + 0.5) = 5.
      return std::floor(m_min + control * (m_max - m_min) + 0.5);
    case Scale::kLinear:
      break;
  }
  return m_min + control * (m_max - m_min);
}

double ParamInfo::NativeToControl(double native) const {
  if (m_scale == Scale::kLogarithmic) return std::log(native / m_min) / std::log(m_max / m_min);
  return (native - m_min) / (m_max - m_min);
}

}  // namespace Dsp
