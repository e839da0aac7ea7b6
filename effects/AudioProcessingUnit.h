// Common base of the voice and effect units: the sample rate every unit needs, and the click-free
// on/off switch, which cross-fades between a unit's input and its processed signal over 200
// samples instead of cutting the output.
//
// Block processing protocol for a derived unit:
//   if (IsSkipped()) return;                      // off: input passes, state does not advance
//   for each sample: out = FadeBlend(in, wet);    // (1 - mix) * in + mix * wet
//                    AdvanceFade();               // one step per sample (not per channel)
// A unit that skips its work for a block for its own reasons (for example its amount is 0)
// calls AdvanceFade(frames) instead, so a fade begun meanwhile still completes on time.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

namespace Quarnholt {

class AudioProcessingUnit {
 public:
  // Fade length and step: 0.995 down to 0.005 (or up) weights 199 samples, then mix stops at
  // exactly 0 or 1, so the 200th sample after the switch is the pure input (or pure output).
  static constexpr double kFadeStep = 0.005;
  static constexpr double kFadeStart = 1.0 - kFadeStep;  // first weight of a fade-out
  static constexpr double kFadeInStart = kFadeStep;      // first weight of a fade-in

  AudioProcessingUnit() = default;
  virtual ~AudioProcessingUnit();

  // Stores the rate; overrides store it too before recomputing their coefficients.
  virtual void SetSampleRate(double hz);

  // Switching to the other state restarts the fade from its near end (even mid-fade, so off and
  // on again within a block fades in from 0.005). Repeating the current state changes nothing:
  // a program change re-sends every on/off value and must not make running units dip or
  // switched-off units burst.
  virtual void SetBypassed(bool bypassed);

  double SampleRate() const { return m_sampleRateHz; }
  bool IsBypassed() const { return m_bypassed; }
  // Current weight of the processed signal, 0..1.
  double Mix() const { return m_mix; }
  // Added to mix after every sample while a fade runs (+0.005 or -0.005).
  double MixStep() const { return m_mixStep; }

  // Fully off: the unit does no work at all this block.
  bool IsSkipped() const { return m_mix == 0.0 && m_bypassed; }
  bool IsFading() const { return m_mix > 0.0 && m_mix < 1.0; }

  // out = (1 - mix) * in + mix * processed at the current mix.
  double FadeBlend(double in, double processed) const {
    return (1.0 - m_mix) * in + m_mix * processed;
  }

  // One sample's advance; a no-op once mix is 0 or 1.
  void AdvanceFade() {
    if (m_mix > 0.0 && m_mix < 1.0) {
      const double next = m_mix + m_mixStep;
      m_mix = next < 0.0 ? 0.0 : (next > 1.0 ? 1.0 : next);
    }
  }

  // Advances the fade by a number of samples exactly as that many single steps would.
  void AdvanceFade(int samples);
  // Ends a running fade at once, at the current state's end.
  void FinishFade() { m_mix = m_bypassed ? 0.0 : 1.0; }

  // (1 - mix) * in + mix * processed at a given mix.
  static double Blend(double in, double processed, double mix) { return (1.0 - mix) * in + mix * processed; }

  // Calls body(frame, mix) for frames 0..frames-1 with the fade's mix at each, advancing the fade
  // after every frame as AdvanceFade does; outside a fade the mix is one constant for the block.
  template <class Body>
  void ForEachFrameFaded(int frames, Body&& body) {
    if (!IsFading()) {
      const double mix = m_mix;
      for (int i = 0; i < frames; ++i) body(i, mix);
      return;
    }
    for (int i = 0; i < frames; ++i) {
      body(i, m_mix);
      AdvanceFade();
    }
  }

  // Whether a one-pole smoother's next value is bit for bit its current one: from then on every
  // step gives the same value, so a block may use it as a constant.
  static bool StaysPut(double next, double now) {
    return std::bit_cast<std::uint64_t>(next) == std::bit_cast<std::uint64_t>(now);
  }

  // Runs process(left, right, frames) over a block in consecutive pieces of at most `piece`
  // frames, so a unit whose work buffers hold `piece` frames handles blocks of any length.
  template <typename Process>
  static void ForEachPiece(double* left, double* right, int frames, int piece, Process&& process) {
    for (int start = 0; start < frames; start += piece)
      process(left + start, right + start, std::min(piece, frames - start));
  }

 protected:
  double m_sampleRateHz = 44100.0;  // samples per second
  bool m_bypassed = false;
  double m_mix = 1.0;          // weight of the processed signal, 0..1
  double m_mixStep = kFadeStep;  // per-sample change of mix while a fade runs
};

}  // namespace Quarnholt
