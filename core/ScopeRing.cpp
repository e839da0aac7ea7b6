#include "core/ScopeRing.h"

void ScopeRing::Reset() {
  pointCount = kPoints;
  points.assign(kPoints, ScopePoint{});
  writePosition = 0;
}
