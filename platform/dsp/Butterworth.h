// Butterworth band and shelf designs from a low-pass prototype of order 1 to MaxOrder.
// Band edges lie at frequency -/+ bandwidth / 2 (Hz), where the band-pass and band-stop are
// 3 dB down and the band shelf is half-way (in power) between 0 dB and its gain; the shelves
// are half-way at their frequency. A band design of order n has 2n poles. Parameter order:
//   BandPass, BandStop:     0 sample rate, 1 order, 2 frequency (Hz, centre), 3 bandwidth (Hz)
//   LowShelf, HighShelf:    0 sample rate, 1 order, 2 frequency (Hz, corner), 3 gain (dB)
//   BandShelf:              0 sample rate, 1 order, 2 frequency (Hz, centre), 3 bandwidth (Hz),
//                           4 gain (dB)
// Shelf gain is the gain at DC (low shelf), at Nyquist (high shelf) or at the band's centre
// (band shelf); elsewhere the shelves approach 0 dB.
#pragma once

#include <array>

#include "platform/dsp/Biquad.h"
#include "platform/dsp/ParamInfo.h"

namespace Dsp::Butterworth {

void DesignBandPass(const Params& params, int maxOrder, Cascade& out);
void DesignBandStop(const Params& params, int maxOrder, Cascade& out);
void DesignLowShelf(const Params& params, int maxOrder, Cascade& out);
void DesignHighShelf(const Params& params, int maxOrder, Cascade& out);
void DesignBandShelf(const Params& params, int maxOrder, Cascade& out);

namespace Design {

template <int MaxOrder>
struct BandPass {
  static_assert(MaxOrder >= 1 && MaxOrder <= kMaxStages, "order beyond the cascade");
  static constexpr std::array<ParamInfo, 4> kParams = {
      ParamInfo::SampleRate(), ParamInfo::Order(MaxOrder), ParamInfo::Frequency(),
      ParamInfo::BandwidthHz()};
  static void Design(const Params& params, Cascade& out) { DesignBandPass(params, MaxOrder, out); }
};

template <int MaxOrder>
struct BandStop {
  static_assert(MaxOrder >= 1 && MaxOrder <= kMaxStages, "order beyond the cascade");
  static constexpr std::array<ParamInfo, 4> kParams = {
      ParamInfo::SampleRate(), ParamInfo::Order(MaxOrder), ParamInfo::Frequency(),
      ParamInfo::BandwidthHz()};
  static void Design(const Params& params, Cascade& out) { DesignBandStop(params, MaxOrder, out); }
};

template <int MaxOrder>
struct LowShelf {
  static_assert(MaxOrder >= 1 && MaxOrder <= 2 * kMaxStages, "order beyond the cascade");
  static constexpr std::array<ParamInfo, 4> kParams = {
      ParamInfo::SampleRate(), ParamInfo::Order(MaxOrder), ParamInfo::Frequency(),
      ParamInfo::Gain()};
  static void Design(const Params& params, Cascade& out) { DesignLowShelf(params, MaxOrder, out); }
};

template <int MaxOrder>
struct HighShelf {
  static_assert(MaxOrder >= 1 && MaxOrder <= 2 * kMaxStages, "order beyond the cascade");
  static constexpr std::array<ParamInfo, 4> kParams = {
      ParamInfo::SampleRate(), ParamInfo::Order(MaxOrder), ParamInfo::Frequency(),
      ParamInfo::Gain()};
  static void Design(const Params& params, Cascade& out) {
    DesignHighShelf(params, MaxOrder, out);
  }
};

template <int MaxOrder>
struct BandShelf {
  static_assert(MaxOrder >= 1 && MaxOrder <= kMaxStages, "order beyond the cascade");
  static constexpr std::array<ParamInfo, 5> kParams = {
      ParamInfo::SampleRate(), ParamInfo::Order(MaxOrder), ParamInfo::Frequency(),
      ParamInfo::BandwidthHz(), ParamInfo::Gain()};
  static void Design(const Params& params, Cascade& out) {
    DesignBandShelf(params, MaxOrder, out);
  }
};

}  // namespace Design

}  // namespace Dsp::Butterworth
