// The smoothing rules of the smoothed designs, kept apart from any filter so they can be
// checked on their own:
// - the first Apply takes effect at once;
// - a later Apply glides every parameter linearly, per sample, from the values reached so far
//   to the new ones over the transition length, and lands exactly on them at its end;
// - sample rate and order never glide: they take their new values at once, even mid-glide;
// - the glide advances only through Advance (the filter calls it for the samples it processed);
// - SetLength restarts a running glide from the values reached, over the new length; before
//   the first Apply it only sets the length, so the first Apply still jumps.
#pragma once

#include <cstdint>

#include "platform/dsp/ParamInfo.h"

namespace Dsp {

class ParamGlide {
 public:
  // table: the design's parameter descriptions (count entries); initial: the values reported
  // before the first Apply.
  ParamGlide(const ParamInfo* table, int count, int lengthSamples, const Params& initial);

  // Both return whether the values reached changed at once (a jump, or a new sample rate or
  // order), so the filter knows when to re-design before processing.
  bool Apply(const Params& target);
  bool SetLength(int samples);  // negative counts as 0 (every change jumps)

  int Length() const { return m_lengthSamples; }
  bool HasParams() const { return m_hasParams; }
  bool IsGliding() const { return m_gliding; }
  // Samples until the running glide lands, 0 when none runs.
  int Remaining() const { return m_gliding ? m_lengthSamples - m_elapsedSamples : 0; }

  // The values after `ahead` more samples of processing (0: the values reached now).
  void ValuesAhead(int ahead, Params& out) const;
  double Value(int index) const;  // reached now; 0.0 outside the array

  void Advance(int samples);
  // Lands a running glide on its target at once.
  void Finish();

 private:
  Params m_start{};
  Params m_target{};
  std::uint32_t m_jumpMask = 0;  // bit i: parameter index i never glides
  int m_paramCount = 0;
  int m_lengthSamples = 0;
  int m_elapsedSamples = 0;
  bool m_gliding = false;
  bool m_hasParams = false;
};

}  // namespace Dsp
