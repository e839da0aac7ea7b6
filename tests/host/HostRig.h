// What the host tests share to drive the built instrument through the harness: loading it into
// a host, an instance of its own started at a rate and block size, notes at frames and renders
// of every output as the host hears them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "harness/VstHost.h"

namespace host_test {

using Channels = std::vector<std::vector<double>>;  // one vector of samples per output
using Setting = std::pair<int, float>;              // parameter index, normalised value

// The built instrument loaded into host (not opened yet), or the harness's reason why not.
inline ::testing::AssertionResult LoadInstrument(harness::VstHost& host) {
  if (host.Load(KV_PLUGIN_PATH)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << host.LastError();
}

// A note on at an absolute frame; velocity 0 is the key's note off.
inline harness::ScheduledEvent NoteEvent(std::int64_t frame, int note, int velocity) {
  return harness::ScheduledEvent{frame, static_cast<std::uint8_t>(velocity ? 0x90 : 0x80),
                                 static_cast<std::uint8_t>(note), static_cast<std::uint8_t>(velocity)};
}

// The next `frames` frames of every output, processed in double precision; a render the host
// cannot make fails the test.
inline Channels Render(harness::VstHost& host, std::int64_t frames) {
  Channels out;
  EXPECT_TRUE(host.Render(frames, harness::Precision::Float64, out));
  return out;
}

// One instrument in a host of its own, loaded and started; Loaded() says whether it is.
class HostedInstrument {
 public:
  HostedInstrument(double rateHz, int blockFrames, double tempoBpm) : loaded_(LoadInstrument(host)) {
    if (!loaded_) return;
    host.SetTempo(tempoBpm);
    host.Start(rateHz, blockFrames);
  }
  ::testing::AssertionResult Loaded() const { return loaded_; }
  void Set(int index, double normalised) { host.SetParameter(index, static_cast<float>(normalised)); }
  // A note event `delay` frames from the start of the next block.
  void Note(std::int64_t delay, int note, int velocity) {
    host.Schedule(NoteEvent(host.SamplePosition() + delay, note, velocity));
  }
  Channels Render(std::int64_t frames) { return host_test::Render(host, frames); }

  harness::VstHost host;

 private:
  ::testing::AssertionResult loaded_;
};

}  // namespace host_test
