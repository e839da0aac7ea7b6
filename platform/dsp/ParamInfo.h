// Parameter descriptions of the filter designs: what a parameter is (its id), its default, its
// range, and how a 0..1 control value maps to the native value (Hz, Q, octaves, dB, order).
// Every design's parameter index 0 is the sample rate; a design's parameters live in a Params
// array of kMaxParams doubles, in the order its header documents.
#pragma once

#include <array>

namespace Dsp {

inline constexpr int kMaxParams = 8;

// Native parameter values of one design, indexed by parameter index (not by id).
using Params = std::array<double, kMaxParams>;

// What a parameter means, whatever its index in a design. Id 6 is not used by any design.
enum ParamId : int {
  kIdNone = -1,        // answered for an index outside a design's parameters
  kIdSampleRate = 0,   // Hz
  kIdFrequency = 1,    // Hz: cutoff, corner or centre
  kIdQ = 2,            // resonance quality
  kIdBandwidth = 3,    // octaves
  kIdBandwidthHz = 4,  // Hz
  kIdGain = 5,         // dB
  kIdOrder = 7,        // poles of the low-pass prototype
  kIdRippleDb = 8,     // pass-band ripple, dB
};

class ParamInfo {
 public:
  // How a control value v (0..1) becomes a native value.
  enum class Scale {
    kLinear,       // min + v (max - min)
    kLogarithmic,  // min (max / min)^v
    kInteger,      // floor(min + v (max - min) + 0.5)
  };

  constexpr ParamInfo(int id, const char* name, double defaultValue, double min, double max,
                      Scale scale)
      : m_id(id), m_name(name), m_default(defaultValue), m_min(min), m_max(max), m_scale(scale) {}

  // The descriptions every design draws from.
  static constexpr ParamInfo SampleRate() {
    return {kIdSampleRate, "Sample Rate", 44100.0, 8000.0, 192000.0, Scale::kLinear};
  }
  static constexpr ParamInfo Frequency() {
    return {kIdFrequency, "Frequency", 2000.0, 10.0, 22040.0, Scale::kLogarithmic};
  }
  // 2^(8v - 4): 1/16 to 16, 1 at the centre of the control.
  static constexpr ParamInfo Q() {
    return {kIdQ, "Q", 1.0, 0.0625, 16.0, Scale::kLogarithmic};
  }
  static constexpr ParamInfo BandwidthOctaves() {
    return {kIdBandwidth, "Bandwidth (octaves)", 1.0, 0.0625, 16.0, Scale::kLogarithmic};
  }
  static constexpr ParamInfo BandwidthHz() {
    return {kIdBandwidthHz, "Bandwidth (Hz)", 1720.0, 10.0, 22040.0, Scale::kLogarithmic};
  }
  static constexpr ParamInfo Gain() {
    return {kIdGain, "Gain", -6.0, -24.0, 24.0, Scale::kLinear};
  }
  static constexpr ParamInfo Order(int maxOrder) {
    return {kIdOrder, "Order", 2.0, 1.0, static_cast<double>(maxOrder), Scale::kInteger};
  }
  static constexpr ParamInfo RippleDb() {
    return {kIdRippleDb, "Ripple", 0.01, 0.001, 12.0, Scale::kLinear};
  }
  static constexpr ParamInfo None() { return {kIdNone, "", 0.0, 0.0, 1.0, Scale::kLinear}; }

  int Id() const { return m_id; }
  const char* Name() const { return m_name; }
  double DefaultValue() const { return m_default; }  // native
  double Min() const { return m_min; }                // native
  double Max() const { return m_max; }                // native
  Scale GetScale() const { return m_scale; }

  // Not clamped: a control outside 0..1 extends the mapping; the designs limit what they build.
  double ControlToNative(double control) const;
  // The inverse mapping (for an integer parameter, of the rounded value).
  double NativeToControl(double native) const;

 private:
  int m_id;
  const char* m_name;
  double m_default;
  double m_min;
  double m_max;
  Scale m_scale;
};

}  // namespace Dsp
