/*
 * Implements the base's parameter bookkeeping: lookup by index or id, default sets, the stored
 * values and the transition hooks' answers for a design without smoothing. Every change of the
 * stored values, including AssignById, goes through ApplyParamValues, which stores first and then
 * calls OnParamsApplied, so the design sees the new values.
 */
#include "platform/dsp/Filter.h"

#include <algorithm>

namespace Dsp {

namespace {
constexpr ParamInfo kNoParam = ParamInfo::None();
}  // namespace

Filter::Filter(const ParamInfo* table, int count)
    : m_table(table), m_paramCount(std::clamp(count, 0, kMaxParams)) {
  for (int i = 0; i < m_paramCount; ++i) m_params[i] = m_table[i].DefaultValue();
}

Filter::~Filter() = default;

const ParamInfo& Filter::DescribeParam(int index) const {
  if (index < 0 || index >= m_paramCount) return kNoParam;
  return m_table[index];
}

int Filter::FindParamIndex(int id) const {
  // Searching downward makes a duplicated id resolve to its highest index.
  for (int i = m_paramCount - 1; i >= 0; --i)
    if (m_table[i].Id() == id) return i;
  return -1;
}

void Filter::LoadDefaults(Params& values) const {
  // Entries past ParamCount stay zero.
  values = {};
  for (int i = 0; i < ParamCount(); ++i) values[i] = DescribeParam(i).DefaultValue();
}

void Filter::SetById(Params& values, int id, double native) const {
  const int index = FindParamIndex(id);
  if (index >= 0) values[index] = native;
}

double Filter::GetParam(int index) const {
  // Bounded by the array, not the design, so an index past ParamCount returns whatever the array
  // holds there.
  if (index < 0 || index >= kMaxParams) return 0.0;
  return m_params[index];
}

void Filter::ApplyParamValues(const Params& values) {
  m_params = values;
  OnParamsApplied();
}

void Filter::AssignById(int id, double value) {
  const int index = FindParamIndex(id);
  if (index < 0) return;
  Params values = m_params;
  values[index] = value;
  ApplyParamValues(values);
}

void Filter::SetTransitionLength(int) {}

int Filter::GetTransitionLength() const { return 0; }

double Filter::GetReachedParam(int index) const { return GetParam(index); }

int Filter::GetRemainingTransition() const { return 0; }

}  // namespace Dsp
