/*
 * Drives a glide through stretches. BeginRun designs at the values reached at a stretch's end and
 * sets per-sample coefficient steps, the caller processes the run, and EndRun moves coefficients
 * and glide on by it; a true answer from ParamGlide re-designs at once.
 */
#include "platform/dsp/SmoothedFilterDesign.h"

#include <algorithm>

namespace Dsp {

SmoothedFilterBase::SmoothedFilterBase(const ParamInfo* table, int count, int transitionSamples)
    : Filter(table, count), m_glide(table, ParamCount(), transitionSamples, GetParams()) {}

void SmoothedFilterBase::SetTransitionLength(int samples) {
  // A running stretch ends here; the next one starts from the coefficients in use.
  m_ramping = false;
  if (m_glide.SetLength(samples)) RedesignReached();
}

int SmoothedFilterBase::GetTransitionLength() const { return m_glide.Length(); }

double SmoothedFilterBase::GetReachedParam(int index) const { return m_glide.Value(index); }

int SmoothedFilterBase::GetRemainingTransition() const { return m_glide.Remaining(); }

void SmoothedFilterBase::FinishTransition() {
  if (!m_glide.IsGliding() && !m_ramping) return;
  m_glide.Finish();
  m_ramping = false;
  RedesignReached();
}

void SmoothedFilterBase::OnParamsApplied() {
  m_ramping = false;
  // A glide continues from the coefficients in use; a jump, sample rate or order is built now.
  if (m_glide.Apply(GetParams())) RedesignReached();
}

void SmoothedFilterBase::RedesignReached() {
  Params values;
  m_glide.ValuesAhead(0, values);
  Redesign(values);
}

SmoothedFilterBase::Run SmoothedFilterBase::BeginRun(int wanted) {
  if (!m_glide.IsGliding()) return {wanted, false, 0};
  if (!m_ramping) {
    // A stretch never passes the glide's end: with 10 samples left it is 10 long, not 16.
    // Remaining is at least 1 while gliding, so perSample stays finite.
    const int length = std::min(kRedesignInterval, m_glide.Remaining());
    Params values;
    m_glide.ValuesAhead(length, values);
    Design(values, m_rampTo);
    if (m_rampTo.stageCount != m_cascade.stageCount) {
      Redesign(values);  // a different layout cannot ramp; it is taken at once
      return {std::min(wanted, length), false, 0};
    }
    // The ramp starts from the coefficients in use, whichever stretch or jump produced them.
    m_rampFrom = m_cascade;
    m_rampStep.stageCount = m_cascade.stageCount;
    const double perSample = 1.0 / length;
    for (int s = 0; s < m_cascade.stageCount; ++s) {
      const Biquad& a = m_rampFrom.stages[s];
      const Biquad& b = m_rampTo.stages[s];
      Biquad& d = m_rampStep.stages[s];
      d.b0 = (b.b0 - a.b0) * perSample;
      d.b1 = (b.b1 - a.b1) * perSample;
      d.b2 = (b.b2 - a.b2) * perSample;
      d.a1 = (b.a1 - a.a1) * perSample;
      d.a2 = (b.a2 - a.a2) * perSample;
    }
    m_ramping = true;
    m_rampPosition = 0;
    m_rampLength = length;
  }
  // A run covers only part of the stretch when fewer samples are wanted; later runs continue it.
  return {std::min(wanted, m_rampLength - m_rampPosition), true, m_rampPosition};
}

void SmoothedFilterBase::EndRun(const Run& run) {
  if (run.ramping) {
    m_rampPosition += run.samples;
    if (m_rampPosition >= m_rampLength) {
      m_cascade = m_rampTo;  // exactly the design, not the sum of the steps
      m_ramping = false;
    } else {
      // Recomputed from the stretch's start rather than summed run by run, so splitting a stretch
      // into runs leaves the coefficients the same.
      const double k = m_rampPosition;
      for (int s = 0; s < m_cascade.stageCount; ++s) {
        const Biquad& a = m_rampFrom.stages[s];
        const Biquad& d = m_rampStep.stages[s];
        Biquad& c = m_cascade.stages[s];
        c.b0 = a.b0 + k * d.b0;
        c.b1 = a.b1 + k * d.b1;
        c.b2 = a.b2 + k * d.b2;
        c.a1 = a.a1 + k * d.a1;
        c.a2 = a.a2 + k * d.a2;
      }
    }
  }
  m_glide.Advance(run.samples);
}

void SmoothedFilterBase::Redesign(const Params& values) {
  const int before = m_cascade.stageCount;
  Design(values, m_cascade);
  // Only sections new to the cascade are cleared; sections kept in use keep their memory.
  if (m_cascade.stageCount > before) ResetStages(before, m_cascade.stageCount);
}

}  // namespace Dsp
