#include "core/ScopeRing.h"

void ScopeRing::Reset() {
  pointCount = kPoints;
  points.fill(ScopePoint{});
  writePosition = 0;
}
