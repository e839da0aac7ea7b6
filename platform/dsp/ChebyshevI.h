// Chebyshev type I low-pass and high-pass designs of order 1 to MaxOrder. The pass band
// ripples between 0 dB and -ripple dB and ends at the frequency with -ripple dB, so even
// orders sit at -ripple dB at DC (low-pass) or at Nyquist (high-pass). Parameter order:
//   0 sample rate, 1 order, 2 frequency (Hz, pass-band edge), 3 ripple (dB)
#pragma once

#include <array>

#include "platform/dsp/Biquad.h"
#include "platform/dsp/ParamInfo.h"

namespace Dsp::ChebyshevI {

void DesignLowPass(const Params& params, int maxOrder, Cascade& out);
void DesignHighPass(const Params& params, int maxOrder, Cascade& out);

namespace Design {

template <int MaxOrder>
struct LowPass {
  static_assert(MaxOrder >= 1 && MaxOrder <= 2 * kMaxStages, "order beyond the cascade");
  static constexpr std::array<ParamInfo, 4> kParams = {
      ParamInfo::SampleRate(), ParamInfo::Order(MaxOrder), ParamInfo::Frequency(),
      ParamInfo::RippleDb()};
  static void Design(const Params& params, Cascade& out) { DesignLowPass(params, MaxOrder, out); }
};

template <int MaxOrder>
struct HighPass {
  static_assert(MaxOrder >= 1 && MaxOrder <= 2 * kMaxStages, "order beyond the cascade");
  static constexpr std::array<ParamInfo, 4> kParams = {
      ParamInfo::SampleRate(), ParamInfo::Order(MaxOrder), ParamInfo::Frequency(),
      ParamInfo::RippleDb()};
  static void Design(const Params& params, Cascade& out) { DesignHighPass(params, MaxOrder, out); }
};

}  // namespace Design

}  // namespace Dsp::ChebyshevI
