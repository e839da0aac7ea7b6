// The one-pole smoother that glides a parameter's value toward its target so that a change does
// not click: state = a * state + b * target on every sample.
#pragma once

#include <bit>
#include <cstdint>

namespace Quarnholt {

// The pole of the smoothers of levels, pans, drives, balances and the pitch bend: a step is
// followed to 1/e in about 44 samples (1 ms at 44.1 kHz).
inline constexpr double kSmoothingPole = 0.9777;
// Its complement as the effect units write it, 0.0223: not the double 1 - kSmoothingPole (the two
// differ in the last bits), and each smoother keeps the one its sound was made with.
inline constexpr double kSmoothingStep = 0.0223;

// How a smoother decides that the next step leaves its state as it is.
enum class SettledTest {
  // Bit for bit: a state held for a block then gives exactly the numbers the steps would.
  kSameBits,
  // As doubles: the voices' smoothers have always tested so (a state of -0 toward a target of +0
  // counts as settled there, and a held stretch stays -0 where a step would give +0).
  kEqualValue,
};

template <SettledTest kTest = SettledTest::kSameBits>
struct OnePole {
  double a = kSmoothingPole;
  double b = 1.0 - kSmoothingPole;
  double state = 0.0;

  double Next(double target) { return state = a * state + b * target; }

  // Next toward targets[i] for each of `frames` samples, into out (which may be targets).
  void Follow(const double* targets, double* out, int frames) {
    const double pole = a;
    const double step = b;
    double s = state;
    for (int i = 0; i < frames; ++i) out[i] = s = pole * s + step * targets[i];
    state = s;
  }

  // Follow for `count` smoothers at once, smoother k from the targets in io[k] into io[k]: each
  // step waits on the one before, so one loop over several lets their steps overlap.
  static void FollowTogether(OnePole* const* poles, double* const* io, int count, int frames) {
    for (; count >= 3; count -= 3, poles += 3, io += 3) FollowGroup<3>(poles, io, frames);
    if (count == 2) FollowGroup<2>(poles, io, frames);
    if (count == 1) poles[0]->Follow(io[0], io[0], frames);
  }

  // The next step toward target leaves the state where it is: so does every later one.
  bool Settled(double target) const {
    const double next = a * state + b * target;
    if constexpr (kTest == SettledTest::kSameBits)
      return std::bit_cast<std::uint64_t>(next) == std::bit_cast<std::uint64_t>(state);
    else
      return next == state;
  }

  // Next for `frames` samples toward one target, into out. A settled smoother takes no steps:
  // every output is its state.
  void Run(double target, double* out, int frames) {
    if (Settled(target)) {
      for (int i = 0; i < frames; ++i) out[i] = state;
      return;
    }
    double s = state;
    for (int i = 0; i < frames; ++i) out[i] = s = a * s + b * target;
    state = s;
  }

 private:
  template <int kCount>
  static void FollowGroup(OnePole* const* poles, double* const* io, int frames) {
    double pole[kCount];
    double step[kCount];
    double s[kCount];
    double* p[kCount];
    for (int k = 0; k < kCount; ++k) {
      pole[k] = poles[k]->a;
      step[k] = poles[k]->b;
      s[k] = poles[k]->state;
      p[k] = io[k];
    }
    for (int i = 0; i < frames; ++i)
      for (int k = 0; k < kCount; ++k) p[k][i] = s[k] = pole[k] * s[k] + step[k] * p[k][i];
    for (int k = 0; k < kCount; ++k) poles[k]->state = s[k];
  }
};

}  // namespace Quarnholt
