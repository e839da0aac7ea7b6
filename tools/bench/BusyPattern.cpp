/*
 * Draws a fixed-seed SplitMix64 sequence to build the busy pattern. Each onset takes a key, a
 * velocity and a hold time in that order. A per-key array of note-off frames keeps a sounding key
 * from being struck again. The events are then stable-sorted by frame.
 */
#include "BusyPattern.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace bench {

namespace {

constexpr std::uint64_t kSeed = 0x6B76'2023'5EED'0001;
constexpr int kLowestKey = 36;
constexpr int kHighestKey = 84;
constexpr int kSoftest = 60;
constexpr int kLoudest = 120;
constexpr double kShortestSeconds = 0.25;
constexpr double kLongestSeconds = 0.75;

// SplitMix64: small, and the same numbers from every standard library.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : state_(seed) {}
  double Unit() {  // [0, 1)
    state_ += 0x9E37'79B9'7F4A'7C15u;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58'476D'1CE4'E5B9u;
    z = (z ^ (z >> 27)) * 0x94D0'49BB'1331'11EBu;
    z ^= z >> 31;
    // The top 53 bits times 2^-53 give a double in [0, 1).
    return static_cast<double>(z >> 11) * 0x1.0p-53;
  }
  int Between(int low, int high) {  // low..high
    // For example, keys 36..84 span 49 values, so Unit 0.5 gives 36 + 24 = 60; the min caps the
    // rare product that rounds up to 49.
    return low + std::min(high - low, static_cast<int>(Unit() * (high - low + 1)));
  }

 private:
  std::uint64_t state_;
};

}  // namespace

harness::EventList BusyPattern(double seconds, double sampleRateHz) {
  Draws draws(kSeed);
  std::array<std::int64_t, 128> soundingUntil{};  // frame of each key's note-off
  harness::EventList events;
  for (int n = 0; n * kBusyOnsetSeconds < seconds; ++n) {
    // For example, note 2 at 44100 Hz starts at frame round(0.126 * 44100) = 5557.
    const auto on = static_cast<std::int64_t>(std::llround(n * kBusyOnsetSeconds * sampleRateHz));
    int key = draws.Between(kLowestKey, kHighestKey);
    while (soundingUntil[key] > on) key = draws.Between(kLowestKey, kHighestKey);
    const int velocity = draws.Between(kSoftest, kLoudest);
    const double held = kShortestSeconds + (kLongestSeconds - kShortestSeconds) * draws.Unit();
    const auto off = on + static_cast<std::int64_t>(std::llround(held * sampleRateHz));
    soundingUntil[key] = off;
    events.push_back({on, 0x90, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(velocity)});
    events.push_back({off, 0x80, static_cast<std::uint8_t>(key), 0});
  }
  std::stable_sort(events.begin(), events.end(), [](const harness::ScheduledEvent& a, const harness::ScheduledEvent& b) {
    if (a.frame != b.frame) return a.frame < b.frame;
    // At a shared frame a note-off sorts before a note-on, so a key released and struck there ends
    // first.
    return a.status == 0x80 && b.status != 0x80;
  });
  return events;
}

}  // namespace bench
