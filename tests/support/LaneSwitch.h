// The global lane switch set for a scope: the two-double lanes or the widest the processor has,
// and back to what it was on the way out, so that an assertion that leaves a test early cannot
// leave the switch flipped for the tests after it.
#pragma once

#include "platform/dsp/SimdLanes.h"

namespace test_support {

class LaneSwitch {
 public:
  explicit LaneSwitch(bool plain) : m_before(Quarnholt::SimdLanes::PlainLanesAsked()) {
    Quarnholt::SimdLanes::UsePlainLanes(plain);
  }
  ~LaneSwitch() { Quarnholt::SimdLanes::UsePlainLanes(m_before); }
  LaneSwitch(const LaneSwitch&) = delete;
  LaneSwitch& operator=(const LaneSwitch&) = delete;

 private:
  bool m_before;
};

}  // namespace test_support
