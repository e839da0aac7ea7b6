// Single-section designs after Robert Bristow-Johnson's audio EQ cookbook (analog prototypes
// pre-warped at the centre frequency). Parameter order:
//   LowPass, HighPass:     0 sample rate, 1 frequency (Hz), 2 Q
//   BandPass1, BandStop:   0 sample rate, 1 frequency (Hz), 2 bandwidth (octaves)
// BandPass1 has constant skirt gain: its peak gain equals the section's Q.
#pragma once

#include <array>

#include "platform/dsp/Biquad.h"
#include "platform/dsp/ParamInfo.h"

namespace Dsp::RBJ::Design {

struct LowPass {
  static constexpr std::array<ParamInfo, 3> kParams = {
      ParamInfo::SampleRate(), ParamInfo::Frequency(), ParamInfo::Q()};
  static void Design(const Params& params, Cascade& out);
};

struct HighPass {
  static constexpr std::array<ParamInfo, 3> kParams = {
      ParamInfo::SampleRate(), ParamInfo::Frequency(), ParamInfo::Q()};
  static void Design(const Params& params, Cascade& out);
};

struct BandPass1 {
  static constexpr std::array<ParamInfo, 3> kParams = {
      ParamInfo::SampleRate(), ParamInfo::Frequency(), ParamInfo::BandwidthOctaves()};
  static void Design(const Params& params, Cascade& out);
};

struct BandStop {
  static constexpr std::array<ParamInfo, 3> kParams = {
      ParamInfo::SampleRate(), ParamInfo::Frequency(), ParamInfo::BandwidthOctaves()};
  static void Design(const Params& params, Cascade& out);
};

}  // namespace Dsp::RBJ::Design
