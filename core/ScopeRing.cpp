/*
 * Copies scope points into and out of the ring one field at a time through the shared-value
 * helpers, so the writers and the painting editor each see whole values. Store writes at the write
 * position and then advances it, wrapping to 0 at pointCount.
 */
#include "core/ScopeRing.h"

#include "base/SharedValue.h"

namespace {

// These are member pointers to every double in a point, so Put and Point move each value in one
// loop. The bool gap is handled separately.
constexpr double ScopePoint::*kValues[] = {
    &ScopePoint::d0,   &ScopePoint::d1,   &ScopePoint::left,           &ScopePoint::right,         &ScopePoint::lfo1,
    &ScopePoint::lfo2, &ScopePoint::lfo3, &ScopePoint::volumeEnvelope, &ScopePoint::filterEnvelope};

void Put(ScopePoint& to, const ScopePoint& from) {
  for (auto field : kValues) StoreShared(to.*field, from.*field);
  StoreShared(to.gap, from.gap);
}

}  // namespace

void ScopeRing::Reset() {
  StoreShared(pointCount, kPoints);
  Fill(ScopePoint{});
  StoreShared(writePosition, 0);
}

void ScopeRing::Store(const ScopePoint& point) {
  Put(points[static_cast<std::size_t>(writePosition)], point);
  // For example, with pointCount 980, writing at slot 979 sets the position to 0, which now holds
  // the oldest point.
  StoreShared(writePosition, writePosition + 1 >= pointCount ? 0 : writePosition + 1);
}

void ScopeRing::Fill(const ScopePoint& point) {
  for (ScopePoint& p : points) Put(p, point);
}

ScopePoint ScopeRing::Point(int index) const {
  const ScopePoint& from = points[static_cast<std::size_t>(index)];
  ScopePoint p;
  for (auto field : kValues) p.*field = LoadShared(from.*field);
  p.gap = LoadShared(from.gap);
  return p;
}

int ScopeRing::PointCount() const { return LoadShared(pointCount); }

int ScopeRing::WritePosition() const { return LoadShared(writePosition); }
