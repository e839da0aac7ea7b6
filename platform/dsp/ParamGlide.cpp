/*
 * Derives the values reached from a start, a target and an elapsed count by linear interpolation.
 * Apply and SetLength first rebase m_start on the values reached, Advance moves the count and
 * lands on the target, and every read goes through ValuesAhead.
 */
#include "platform/dsp/ParamGlide.h"

#include <algorithm>

namespace Dsp {

ParamGlide::ParamGlide(const ParamInfo* table, int count, int lengthSamples,
                       const Params& initial)
    : m_start(initial),
      m_target(initial),
      m_paramCount(count),
      m_lengthSamples(std::max(0, lengthSamples)) {
  // Bit i is set for sample rate, order and every index at or past count; count is tested first,
  // so table is only read below count.
  for (int i = 0; i < kMaxParams; ++i) {
    // Entries past the design's own parameters mean nothing; gliding them would only cost.
    const bool jumps = i >= count || table[i].Id() == kIdSampleRate || table[i].Id() == kIdOrder;
    if (jumps) m_jumpMask |= 1u << i;
  }
}

bool ParamGlide::Apply(const Params& target) {
  if (!m_hasParams || m_lengthSamples == 0) {
    m_hasParams = true;
    m_start = target;
    m_target = target;
    m_gliding = false;
    return true;
  }
  // The new glide starts from the values reached now, so a change mid-glide bends the path without
  // a step.
  ValuesAhead(0, m_start);
  m_target = target;
  bool changed = false;
  bool jumped = false;
  for (int i = 0; i < kMaxParams; ++i) {
    // Written as "not equal" so that NaN also counts as a change.
    if (m_jumpMask & (1u << i)) {
      // Only the design's own indices report a jump; those past count are copied without one.
      if (i < m_paramCount && !(m_start[i] == target[i])) jumped = true;
      m_start[i] = target[i];
    }
    if (!(m_start[i] == m_target[i])) changed = true;
  }
  m_elapsedSamples = 0;
  // A target equal to the values reached starts no glide.
  m_gliding = changed;
  return jumped;
}

bool ParamGlide::SetLength(int samples) {
  if (m_gliding) {
    ValuesAhead(0, m_start);
    m_elapsedSamples = 0;
  }
  m_lengthSamples = std::max(0, samples);
  if (m_gliding && m_lengthSamples == 0) {
    m_start = m_target;
    m_gliding = false;
    return true;
  }
  return false;
}

void ParamGlide::ValuesAhead(int ahead, Params& out) const {
  // Example: length 100, elapsed 40, ahead 10 gives t = 0.5, so a parameter gliding from 1000 to
  // 2000 reads 1500. Outside a glide the target is returned.
  const int elapsed = m_gliding ? std::min(m_elapsedSamples + std::max(0, ahead), m_lengthSamples)
                                : m_lengthSamples;
  if (elapsed >= m_lengthSamples) {
    out = m_target;  // exactly the target, no rounding left over
    return;
  }
  const double t = static_cast<double>(elapsed) / m_lengthSamples;
  for (int i = 0; i < kMaxParams; ++i) out[i] = m_start[i] + (m_target[i] - m_start[i]) * t;
}

double ParamGlide::Value(int index) const {
  if (index < 0 || index >= kMaxParams) return 0.0;
  Params values;
  ValuesAhead(0, values);
  return values[index];
}

void ParamGlide::Finish() {
  if (!m_gliding) return;
  m_elapsedSamples = m_lengthSamples;
  m_start = m_target;
  m_gliding = false;
}

void ParamGlide::Advance(int samples) {
  if (!m_gliding || samples <= 0) return;
  if (samples >= m_lengthSamples - m_elapsedSamples) {
    m_elapsedSamples = m_lengthSamples;
    m_start = m_target;
    m_gliding = false;
    return;
  }
  m_elapsedSamples += samples;
}

}  // namespace Dsp
