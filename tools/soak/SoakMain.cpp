// Soak: plays the instrument through the host harness for a while with random automation,
// notes, program changes and renames, state saves and loads, tempo, block-size and sample-rate
// changes, blocks of any length in both precisions, and checks every sample: finite and within
// the clip. Seeded, so a failing run can be repeated.
//
//   kv_soak [--seconds S] [--seed N] [--plugin PATH]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/ParameterIds.h"
#include "harness/VstHost.h"

namespace {

// Any finite sample whose magnitude is above this bound fails the run.
constexpr double kClip = 3.1622777;
// Host block sizes to switch between, from single frames to odd and large sizes.
constexpr int kBlockSizes[] = {1, 2, 17, 64, 128, 256, 511, 1024, 4096};
constexpr double kRates[] = {22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0};
// Includes 0, so runs without a host tempo are covered too.
constexpr double kTempos[] = {0.0, 60.0, 90.0, 120.0, 133.7, 174.0, 300.0};

// The random generator is the only source of choices, so a seed replays the same sequence of
// steps. The held list remembers started notes, so note-offs are aimed at them.
struct Soak {
  harness::VstHost host;
  std::mt19937_64 rng;
  std::uint64_t samples = 0;
  std::uint64_t steps = 0;
  std::vector<int> held;

  explicit Soak(std::uint64_t seed) : rng(seed) {}

  // Returns a value in 0..n-1. Callers pass n > 0: held.size() is used only once the list is
  // non-empty.
  std::uint64_t Pick(std::uint64_t n) { return rng() % n; }
  // One time in ten exactly 0, one in ten exactly 1, and otherwise a multiple of 0.00001 in 0..1.
  float Value() {
    const std::uint64_t r = Pick(10);
    return r == 0 ? 0.0f : r == 1 ? 1.0f : static_cast<float>(Pick(100001)) / 100000.0f;
  }

  // A random length from 1 up to the current block size, in a randomly chosen precision. Both
  // output channels are checked sample by sample. Samples counts frames times the two channels.
  bool Block() {
    const int frames = 1 + static_cast<int>(Pick(static_cast<std::uint64_t>(host.BlockSize())));
    const bool doubles = Pick(2) == 0;
    if (!(doubles ? host.ProcessDouble(frames) : host.ProcessFloat(frames))) {
      std::fprintf(stderr, "block failed: %s\n", host.LastError().c_str());
      return false;
    }
    for (int c = 0; c < 2; ++c) {
      for (int i = 0; i < frames; ++i) {
        const double x = doubles ? host.DoubleOutput(c)[i] : host.FloatOutput(c)[i];
        if (!std::isfinite(x) || std::fabs(x) > kClip) {
          std::fprintf(stderr, "step %llu: sample %d of channel %d is %g (rate %g, block %d)\n",
                       static_cast<unsigned long long>(steps), i, c, x, host.SampleRate(), host.BlockSize());
          return false;
        }
      }
    }
    samples += static_cast<std::uint64_t>(frames) * 2;
    return true;
  }

  void Notes() {
    // The event lands somewhere within the next block size of samples from the current position.
    const std::int64_t at = host.SamplePosition() + static_cast<std::int64_t>(Pick(static_cast<std::uint64_t>(host.BlockSize())));
    // With notes held, half of the calls release one of them (0x80, velocity 0). Otherwise a note
    // from 24 to 95 starts with velocity 1..127, and the same note may be held twice.
    if (!held.empty() && Pick(2) == 0) {
      const std::size_t k = Pick(held.size());
      host.Schedule({at, 0x80, static_cast<std::uint8_t>(held[k]), 0});
      held.erase(held.begin() + static_cast<std::ptrdiff_t>(k));
    } else {
      const int note = 24 + static_cast<int>(Pick(72));
      host.Schedule({at, 0x90, static_cast<std::uint8_t>(note), static_cast<std::uint8_t>(1 + Pick(127))});
      held.push_back(note);
    }
    // Each call adds a pitch bend (0xE0) and a controller message (0xB0) with probability 1/8
    // each, with random data bytes.
    if (Pick(8) == 0) host.Schedule({at, 0xE0, static_cast<std::uint8_t>(Pick(128)), static_cast<std::uint8_t>(Pick(128))});
    if (Pick(8) == 0) host.Schedule({at, 0xB0, static_cast<std::uint8_t>(Pick(128)), static_cast<std::uint8_t>(Pick(128))});
  }

  bool Step() {
    ++steps;
    // Out of 24 outcomes: 3 schedule notes, 3 set a parameter, 6 make one rare change each, and
    // the remaining 12 (half of all steps) process a block.
    switch (Pick(24)) {
      case 0: case 1: case 2:
        Notes();
        return true;
      case 3: case 4: case 5:
        host.SetParameter(static_cast<int>(Pick(ParameterIndex::kCount)), Value());
        return true;
      case 6:
        // Any program 0..127, whatever number of programs the instrument reports.
        host.SetProgram(static_cast<int>(Pick(128)));
        return true;
      case 7:
        host.SetProgramName("soak " + std::to_string(steps));
        return true;
      // Saves the program or bank state, sometimes switches program, and then requires the
      // instrument to accept the saved state back (a return of 1).
      case 8: {
        const bool program = Pick(2) == 0;
        const auto chunk = host.GetChunk(program);
        if (Pick(3) == 0) host.SetProgram(static_cast<int>(Pick(128)));
        if (host.SetChunk(chunk, program) != 1) {
          std::fprintf(stderr, "step %llu: the instrument refused its own chunk\n", static_cast<unsigned long long>(steps));
          return false;
        }
        return true;
      }
      case 9:
        host.SetTempo(kTempos[Pick(std::size(kTempos))]);
        return true;
      case 10:
        host.SetBlockSize(kBlockSizes[Pick(std::size(kBlockSizes))]);
        return true;
      case 11:
        // Taken one time in four, so 1 step in 96 changes the rate. The change happens while the
        // host is suspended.
        if (Pick(4) != 0) return true;
        host.Suspend();
        host.SetSampleRate(kRates[Pick(std::size(kRates))]);
        host.Resume();
        return true;
      default:
        return Block();
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  double seconds = 5.0;
  std::uint64_t seed = 1;
  std::string plugin = KV_PLUGIN_PATH;
  // Arguments are read in flag and value pairs. Values are converted without range checks.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::strtod(argv[i + 1], nullptr);
    else if (std::strcmp(argv[i], "--seed") == 0) seed = std::strtoull(argv[i + 1], nullptr, 10);
    else if (std::strcmp(argv[i], "--plugin") == 0) plugin = argv[i + 1];
    else {
      std::fprintf(stderr, "usage: %s [--seconds S] [--seed N] [--plugin PATH]\n", argv[0]);
      return 2;
    }
  }
  Soak soak(seed);
  if (!soak.host.Load(plugin)) {
    std::fprintf(stderr, "%s\n", soak.host.LastError().c_str());
    return 1;
  }
  // The host starts at 44100 Hz with 256-frame blocks before any step.
  soak.host.Start(44100.0, 256);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The clock is read only every 64 steps. The run length decides how many steps happen, but the
  // steps themselves depend only on the seed.
  while (std::chrono::steady_clock::now() < end) {
    for (int i = 0; i < 64; ++i) {
      if (!soak.Step()) {
        std::fprintf(stderr, "soak failed (seed %llu)\n", static_cast<unsigned long long>(seed));
        return 1;
      }
    }
  }
  std::printf("soak seed %llu: %llu steps, %llu samples checked, all finite and within the clip\n",
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(soak.steps),
              static_cast<unsigned long long>(soak.samples));
  return 0;
}
