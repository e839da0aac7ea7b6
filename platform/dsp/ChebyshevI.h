// Chebyshev type I low-pass and high-pass designs of order 1 to MaxOrder. The pass band
// ripples between 0 dB and -ripple dB and ends at the frequency with -ripple dB, so even
// orders sit at -ripple dB at DC (low-pass) or at Nyquist (high-pass). Parameter order:
//   0 sample rate, 1 order, 2 frequency (Hz, pass-band edge), 3 ripple (dB)
#pragma once

#include <array>
#include <complex>

#include "platform/dsp/Biquad.h"
#include "platform/dsp/ParamInfo.h"

namespace Dsp::ChebyshevI {

// The part of the analog prototype that the order and the ripple alone decide, kept from the
// last design: a cutoff glide re-designs every few samples with both unchanged, and the poles
// cost a handful of transcendental calls. Taken from here, they are the same numbers.
struct PrototypeMemo {
  int order = 0;          // 0: nothing kept yet
  double rippleDb = 0.0;  // limited as the design limits it
  double edgeGain = 0.0;
  std::complex<double> poles[kMaxStages];
};

void DesignLowPass(const Params& params, int maxOrder, Cascade& out, PrototypeMemo& memo);
void DesignHighPass(const Params& params, int maxOrder, Cascade& out, PrototypeMemo& memo);

namespace Design {

template <int MaxOrder>
struct LowPass {
  static_assert(MaxOrder >= 1 && MaxOrder <= 2 * kMaxStages, "order beyond the cascade");
  static constexpr std::array<ParamInfo, 4> kParams = {
      ParamInfo::SampleRate(), ParamInfo::Order(MaxOrder), ParamInfo::Frequency(),
      ParamInfo::RippleDb()};
  using Memo = PrototypeMemo;
  static void Design(const Params& params, Cascade& out, Memo& memo) {
    DesignLowPass(params, MaxOrder, out, memo);
  }
};

template <int MaxOrder>
struct HighPass {
  static_assert(MaxOrder >= 1 && MaxOrder <= 2 * kMaxStages, "order beyond the cascade");
  static constexpr std::array<ParamInfo, 4> kParams = {
      ParamInfo::SampleRate(), ParamInfo::Order(MaxOrder), ParamInfo::Frequency(),
      ParamInfo::RippleDb()};
  using Memo = PrototypeMemo;
  static void Design(const Params& params, Cascade& out, Memo& memo) {
    DesignHighPass(params, MaxOrder, out, memo);
  }
};

}  // namespace Design

}  // namespace Dsp::ChebyshevI
