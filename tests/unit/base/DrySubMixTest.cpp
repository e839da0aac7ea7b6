#include "base/DrySubMix.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/support/LaneSwitch.h"

namespace {

bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// The lanes must give the frame loop's bits for every frame of blocks that are and are not whole
// vectors, with and without solo, in both lane widths, and with one buffer as both channels
// (where the right channel's result is the one kept, as in the frame loop).
TEST(DrySubMix, SettledLanesGiveTheFrameLoopsBits) {
  for (bool plainLanes : {false, true}) {
    const test_support::LaneSwitch laneSwitch(plainLanes);
    for (int frames : {1, 3, 4, 5, 7, 300}) {
      for (bool solo : {false, true}) {
        for (bool oneBuffer : {false, true}) {
          SCOPED_TRACE(testing::Message() << frames << " frames" << (solo ? ", solo" : "")
                                          << (oneBuffer ? ", one buffer" : "")
                                          << (plainLanes ? ", two-double lanes" : ""));
          std::vector<double> left(frames), right(frames), dryLeft(frames), dryRight(frames), sub(frames);
          for (int i = 0; i < frames; ++i) {
            left[i] = std::sin(0.3 * i);
            right[i] = i % 4 == 1 ? -0.0 : -0.7 * std::cos(0.2 * i);
            dryLeft[i] = 0.5 * std::cos(0.11 * i);
            dryRight[i] = -0.25 * std::sin(0.13 * i);
            sub[i] = i % 3 == 0 ? 0.0 : 0.9 * std::sin(0.05 * i);
          }
          const double wet = 0.37;
          const double subAmount = 0.61;
          std::vector<double> expectL = left, expectR = right;
          double* er = oneBuffer ? expectL.data() : expectR.data();
          for (int i = 0; i < frames; ++i) {
            const double s = subAmount * sub[i];
            const double l = wet * expectL[i] + (1.0 - wet) * dryLeft[i];
            const double r = wet * er[i] + (1.0 - wet) * dryRight[i];
            expectL[i] = solo ? s : l + s;
            er[i] = solo ? s : r + s;
          }
          double* r = oneBuffer ? left.data() : right.data();
          Quarnholt::DrySubMix::Settled(left.data(), r, dryLeft.data(), dryRight.data(), sub.data(), frames,
                                        wet, subAmount, solo);
          for (int i = 0; i < frames; ++i) {
            ASSERT_TRUE(SameBits(left[i], expectL[i])) << i;
            ASSERT_TRUE(SameBits(r[i], er[i])) << i;
          }
        }
      }
    }
  }
}

}  // namespace
