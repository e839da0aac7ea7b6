#include "platform/dsp/DirectForm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/support/LaneSwitch.h"

namespace {

struct Noise {
  std::uint32_t seed;
  double operator()() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / (1u << 23) - 1.0;
  }
};

// A resonant section (poles at radius r, angle w) with an uneven numerator.
Dsp::Biquad Section(double r, double w, double tilt) {
  Dsp::Biquad c;
  c.a1 = -2.0 * r * std::cos(w);
  c.a2 = r * r;
  c.b0 = 0.3 + tilt;
  c.b1 = -0.7 * tilt;
  c.b2 = 0.2 - tilt;
  return c;
}

enum class Start { kRest, kLinked, kUnlinked };

// Two chains on two stereo pairs, each section's states per channel.
template <class State>
struct Chains {
  Dsp::Cascade cascade[2];
  State states[2][2][Dsp::kMaxStages];  // [chain][channel][section]
  std::vector<double> samples[2][2];     // [chain][channel]

  Chains(int countA, int countB, Start start, int frames, Noise& noise) {
    const int counts[2] = {countA, countB};
    for (int k = 0; k < 2; ++k) {
      cascade[k].stageCount = counts[k];
      for (int s = 0; s < counts[k]; ++s)
        cascade[k].stages[s] = Section(0.97 - 0.07 * s, 0.15 + 0.4 * s + 0.1 * k, 0.05 * (s + k));
      for (int ch = 0; ch < 2; ++ch) {
        // Linked: the chain has run in series on some signal. Unlinked: each section has run on a
        // signal of its own, as after a reset or rescale of one of them.
        for (int n = 0; n < 5 && start != Start::kRest; ++n) {
          double x = noise();
          for (int s = 0; s < counts[k]; ++s)
            x = states[k][ch][s].Process(start == Start::kLinked ? x : noise(), cascade[k].stages[s]);
        }
        samples[k][ch].resize(frames);
        for (double& v : samples[k][ch]) v = noise();
      }
    }
  }

  // Each section over the whole block in turn, one channel at a time: the plain form.
  void RunPlain(int frames) {
    for (int k = 0; k < 2; ++k)
      for (int ch = 0; ch < 2; ++ch)
        for (int s = 0; s < cascade[k].stageCount; ++s)
          for (int n = 0; n < frames; ++n)
            samples[k][ch][n] = states[k][ch][s].Process(samples[k][ch][n], cascade[k].stages[s]);
  }

  void RunTogether(int frames) {
    Dsp::PairChain<State> pairs[2];
    for (int k = 0; k < 2; ++k) {
      pairs[k].left = samples[k][0].data();
      pairs[k].right = samples[k][1].data();
      pairs[k].Add(cascade[k], states[k][0], states[k][1]);
    }
    Dsp::RunChainsPair(pairs[0], pairs[1], frames);
  }

  bool SameAs(const Chains& other, int frames) const {
    for (int k = 0; k < 2; ++k)
      for (int ch = 0; ch < 2; ++ch) {
        if (std::memcmp(samples[k][ch].data(), other.samples[k][ch].data(), frames * sizeof(double)) != 0)
          return false;
        if (std::memcmp(states[k][ch], other.states[k][ch], sizeof(states[k][ch])) != 0) return false;
      }
    return true;
  }
};

// Chains run sample by sample in lanes (sections linked into one history or not, chains of equal
// or different lengths, one empty) give bit for bit what each section gives over the block alone.
template <class State>
void ExpectChainsMatchThePlainForm() {
  struct Shape {
    int a, b;
  };
  const Shape shapes[] = {{1, 0}, {0, 2}, {2, 2}, {1, 2}, {3, 1}, {4, 4}, {2, 3}};
  for (const Shape& shape : shapes)
    for (Start start : {Start::kRest, Start::kLinked, Start::kUnlinked})
      for (int frames : {1, 2, 37, 512}) {
        Noise noise{static_cast<std::uint32_t>(shape.a * 100 + shape.b * 10 + frames)};
        Noise again = noise;
        Chains<State> together(shape.a, shape.b, start, frames, noise);
        Chains<State> plain(shape.a, shape.b, start, frames, again);
        together.RunTogether(frames);
        plain.RunPlain(frames);
        EXPECT_TRUE(together.SameAs(plain, frames))
            << "sections " << shape.a << "+" << shape.b << " start " << static_cast<int>(start) << " frames "
            << frames;
      }
}

// Both lane widths: two lanes (SSE2) and, where the processor has it, four (AVX2: two pairs'
// chains of equal length side by side).
TEST(DspDirectForm, ChainsInLanesGiveThePlainFormsBits) {
  for (bool plain : {true, false}) {
    SCOPED_TRACE(plain ? "two lanes" : "widest lanes");
    const test_support::LaneSwitch laneSwitch(plain);
    ExpectChainsMatchThePlainForm<Dsp::DirectFormI>();
    ExpectChainsMatchThePlainForm<Dsp::DirectFormII>();
  }
}

}  // namespace
