/*
 * Tracks which parameters have an edit open and how deeply each is nested. Begin and End answer
 * true only when the outermost edit opens or closes. TakeAll drains the list in the order the
 * edits began, because erasing one entry leaves the others in place.
 */
#include "platform/iplug/OpenEdits.h"

#include <algorithm>

bool OpenEdits::Begin(int paramIdx) {
  auto it = std::find_if(m_Open.begin(), m_Open.end(), [&](const Edit& e) { return e.ParamIdx == paramIdx; });
  if (it != m_Open.end()) {
    ++it->Depth;
    return false;
  }
  m_Open.push_back({paramIdx, 1});
  return true;
}

// An End for a parameter that was never begun, or one that is still nested, is swallowed here.
bool OpenEdits::End(int paramIdx) {
  auto it = std::find_if(m_Open.begin(), m_Open.end(), [&](const Edit& e) { return e.ParamIdx == paramIdx; });
  if (it == m_Open.end()) return false;
  if (--it->Depth > 0) return false;
  m_Open.erase(it);
  return true;
}

std::vector<int> OpenEdits::TakeAll() {
  std::vector<int> params;
  params.reserve(m_Open.size());
  for (const Edit& e : m_Open) params.push_back(e.ParamIdx);
  m_Open.clear();
  return params;
}

bool OpenEdits::IsOpen(int paramIdx) const {
  return std::any_of(m_Open.begin(), m_Open.end(), [&](const Edit& e) { return e.ParamIdx == paramIdx; });
}
