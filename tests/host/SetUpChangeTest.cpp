// An instance plays the same whatever set-up came before: created at one rate, given a program
// there and then switched to another, it renders exactly as one created at the second (hosts
// create instances at one rate and run them at another when they reopen a song); refused rates
// change nothing; a block size once announced and left again leaves no trace; an instance
// switched to a larger or smaller block size and another rate plays as one sized for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <atomic>
#include <thread>
#include <vector>

#include "base/ParameterIds.h"
#include "harness/VstHost.h"
#include "tests/host/HostRig.h"

using harness::Precision;
using harness::VstHost;
using host_test::LoadInstrument;
namespace P = ParameterIndex;

namespace {

constexpr int kPrograms = 128;

struct RatePair {
  double createdHz;
  double playHz;
};

// A note and its release; short, so that every program fits in the suite's time.
std::vector<std::vector<double>> Render(int program, double createdHz, double playHz) {
  VstHost host;
  if (!LoadInstrument(host)) return {};
  host.SetTempo(0.0);
  host.Open();
  host.SetSampleRate(createdHz);
  host.SetBlockSize(256);
  host.SetProgram(program);
  host.Resume();
  host.Suspend();
  host.SetSampleRate(playHz);
  host.Resume();
  const auto frames = static_cast<std::int64_t>(playHz * 0.12);
  host.Schedule({{0, 0x90, 48, 110}, {frames / 2, 0x80, 48, 0}});
  std::vector<std::vector<double>> out;
  if (!host.Render(frames, Precision::Float64, out)) return {};
  return out;
}

// Runs job(i) for i in [0, count) on a few threads. The noise generator's state belongs to the
// thread, and each render starts from the state its own instance's construction left.
// Construction itself is serialised by the library, so only the renders overlap.
template <typename Job>
void RunJobs(int count, Job job) {
  std::atomic<int> next{0};
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w)
    threads.emplace_back([&] {
      for (int i = next++; i < count; i = next++) job(i);
    });
  for (std::thread& t : threads) t.join();
}

}  // namespace

TEST(SetUpChangeTest, ProgramsPlayAsIfCreatedAtThePlayingRate) {
  // Every program for the common case (a song at 48 kHz reopened by a host that creates its
  // instances at 44.1 kHz); every sixteenth program for a lower and a higher creation rate.
  struct Case {
    RatePair rates;
    int programStep;
  };
  const Case cases[] = {{{44100.0, 48000.0}, 1}, {{22050.0, 48000.0}, 16}, {{96000.0, 44100.0}, 16}};
  struct Job {
    int program;
    double createdHz;
    double playHz;
  };
  std::vector<Job> jobs;
  for (const Case& c : cases)
    for (int program = 0; program < kPrograms; program += c.programStep) {
      jobs.push_back({program, c.rates.createdHz, c.rates.playHz});
      jobs.push_back({program, c.rates.playHz, c.rates.playHz});
    }
  std::vector<std::vector<std::vector<double>>> renders(jobs.size());
  RunJobs(static_cast<int>(jobs.size()),
          [&](int i) { renders[i] = Render(jobs[i].program, jobs[i].createdHz, jobs[i].playHz); });
  for (std::size_t i = 0; i < jobs.size(); i += 2) {
    ASSERT_EQ(renders[i + 1].size(), 2u);
    EXPECT_TRUE(renders[i] == renders[i + 1])
        << "program " << jobs[i].program << " created at " << jobs[i].createdHz << " Hz, played at "
        << jobs[i].playHz << " Hz";
  }
}

namespace {

// Program 0 at 48 kHz playing two notes, the second after the host made the set-up calls of
// `between` and announced blocks of `block` frames.
template <typename SetUp>
std::vector<std::vector<double>> RenderAfter(SetUp between, int announcedBlock, int block) {
  VstHost host;
  if (!LoadInstrument(host)) return {};
  host.SetTempo(0.0);
  host.Start(48000.0, announcedBlock);
  std::vector<std::vector<double>> first;
  host.Schedule({{0, 0x90, 36, 120}, {3000, 0x80, 36, 0}});
  if (!host.Render(4000, Precision::Float64, first)) return {};
  between(host);
  host.SetBlockSize(block);
  host.Schedule({{4100, 0x90, 43, 100}, {7000, 0x80, 43, 0}});
  std::vector<std::vector<double>> second;
  if (!host.Render(8000, Precision::Float64, second)) return {};
  for (int c = 0; c < 2; ++c) first[c].insert(first[c].end(), second[c].begin(), second[c].end());
  return first;
}

}  // namespace

TEST(SetUpChangeTest, RefusedSampleRatesChangeNothing) {
  const auto untouched = RenderAfter([](VstHost&) {}, 256, 256);
  ASSERT_EQ(untouched.size(), 2u);
  const float refused[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -44100.0f, 0.0f, 768000.0625f, 1e9f};
  for (float rate : refused) {
    const auto after = RenderAfter(
        [rate](VstHost& host) { host.Dispatch(vst::effSetSampleRate, 0, 0, nullptr, rate); }, 256, 256);
    EXPECT_TRUE(after == untouched) << rate;
  }
  // The ceiling itself is a rate like any other: the instance is reset and plays at it.
  const auto highest = RenderAfter(
      [](VstHost& host) { host.Dispatch(vst::effSetSampleRate, 0, 0, nullptr, 768000.0f); }, 256, 256);
  ASSERT_EQ(highest.size(), 2u);
  EXPECT_FALSE(highest == untouched);
  for (const auto& channel : highest)
    for (double x : channel) ASSERT_TRUE(std::isfinite(x));
}

TEST(SetUpChangeTest, ALargeBlockSizeOnceAnnouncedLeavesSmallBlocksAsTheyWere) {
  // Blocks of 64 after 65,536 frames were announced, against blocks of 64 all along.
  const auto small = RenderAfter([](VstHost&) {}, 64, 64);
  const auto grown = RenderAfter([](VstHost& host) { host.SetBlockSize(65536); }, 64, 64);
  ASSERT_EQ(small.size(), 2u);
  EXPECT_TRUE(grown == small);
}

namespace {

// Program 75 with loud echoes, played with every block as long as announced: switched from one
// rate and block size to another, or (no creation rate given) sized for the playing block from
// the first set-up call on.
std::vector<std::vector<double>> RenderSwitched(double createdHz, int createdBlock, double playHz,
                                                int playBlock) {
  VstHost host;
  if (!LoadInstrument(host)) return {};
  host.SetTempo(0.0);
  host.Open();
  if (createdHz > 0.0) {
    host.SetSampleRate(createdHz);
    host.SetBlockSize(createdBlock);
    host.Resume();
    host.Suspend();
  }
  host.SetBlockSize(playBlock);
  host.SetSampleRate(playHz);
  host.SetProgram(75);
  host.SetParameter(P::kTempoDelayAmount, 0.6f);
  host.Resume();
  host.Schedule({{0, 0x90, 40, 110}, {0, 0x90, 47, 90}, {9000, 0x80, 40, 0}, {9000, 0x80, 47, 0}});
  std::vector<std::vector<double>> out;
  if (!host.Render(30000, Precision::Float64, out)) return {};
  return out;
}

}  // namespace

TEST(SetUpChangeTest, BuffersFollowTheAnnouncedBlockSizeAndRate) {
  // The voices' and the delay's buffers are sized by the set-up, larger or smaller than before.
  struct Case {
    double createdHz;
    int createdBlock;
    double playHz;
    int playBlock;
  };
  const Case cases[] = {{44100.0, 512, 44100.0, 4096}, {44100.0, 4096, 44100.0, 64},
                        {22050.0, 128, 96000.0, 1024}, {96000.0, 2048, 44100.0, 300}};
  for (const Case& c : cases) {
    const auto switched = RenderSwitched(c.createdHz, c.createdBlock, c.playHz, c.playBlock);
    const auto direct = RenderSwitched(0.0, 0, c.playHz, c.playBlock);
    ASSERT_EQ(direct.size(), 2u);
    EXPECT_GT(*std::max_element(direct[0].begin(), direct[0].end()), 0.01);
    EXPECT_TRUE(switched == direct) << "created at " << c.createdHz << " Hz, " << c.createdBlock
                                    << " frames; played at " << c.playHz << " Hz, " << c.playBlock;
  }
}
