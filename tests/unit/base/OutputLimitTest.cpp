#include "base/OutputLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Samples the lanes must treat as the frame loop does: NaN, infinities, signed zeros, values on
// and beyond the limits.
double Awkward(int i) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double special[] = {kNaN, -0.0, 0.0, kInf, -kInf, 1.0, -1.0, 1.5, -3.0, 0.98777};
  return i % 3 == 0 ? special[(i / 3) % 10] : 1.7 * std::sin(0.37 * i);
}

// Every frame and both held peaks must carry the frame loop's bits, for blocks that are and are
// not whole pairs, with one buffer as both channels (the right result kept), from a held peak of
// zero, a negative zero and a NaN.
TEST(OutputLimit, SettledLanesGiveTheFrameLoopsBits) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  for (int frames : {1, 2, 3, 8, 31}) {
    for (bool oneBuffer : {false, true}) {
      for (double held : {0.0, -0.0, 0.25, kNaN}) {
        for (bool silent : {false, true}) {
          SCOPED_TRACE(testing::Message() << frames << " frames, held " << held
                                          << (oneBuffer ? ", one buffer" : "") << (silent ? ", silent" : ""));
          std::vector<double> left(frames), right(frames);
          for (int i = 0; i < frames; ++i) {
            left[i] = silent ? (i % 2 ? -0.0 : 0.0) : Awkward(i);
            right[i] = silent ? 0.0 : Awkward(i + 5);
          }
          const double gainL = 0.8, gainR = 1.3, limit = 0.98777;
          std::vector<double> expectL = left, expectR = right;
          double* er = oneBuffer ? expectL.data() : expectR.data();
          double peakL = held, peakR = held;
          for (int i = 0; i < frames; ++i) {
            const double l = std::clamp(gainL * expectL[i], -limit, limit);
            const double r = std::clamp(gainR * er[i], -limit, limit);
            expectL[i] = l;
            er[i] = r;
            peakL = std::fabs(l) > peakL ? std::fabs(l) : peakL;
            peakR = std::fabs(r) > peakR ? std::fabs(r) : peakR;
          }
          double* r = oneBuffer ? left.data() : right.data();
          double gotL = held, gotR = held;
          Quarnholt::OutputLimit::Settled(left.data(), r, frames, gainL, gainR, limit, gotL, gotR);
          for (int i = 0; i < frames; ++i) {
            ASSERT_TRUE(SameBits(left[i], expectL[i])) << i;
            ASSERT_TRUE(SameBits(r[i], er[i])) << i;
          }
          EXPECT_TRUE(SameBits(gotL, peakL)) << gotL << " " << peakL;
          EXPECT_TRUE(SameBits(gotR, peakR)) << gotR << " " << peakR;
        }
      }
    }
  }
}

}  // namespace
