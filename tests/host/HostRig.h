// What the host tests share to drive the built instrument through the harness: loading it into
// a host, an instance of its own started at a rate and block size, notes at frames and renders
// of every output as the host hears them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "base/ParameterIds.h"
#include "harness/VstHost.h"

namespace host_test {

using Channels = std::vector<std::vector<double>>;  // one vector of samples per output
using Setting = std::pair<int, float>;              // parameter index, normalised value

// The three LFOs' rate, link and tempo-sync parameters (LFO n belongs to oscillator n).
constexpr int kLfo1Rate = ParameterIndex::OscillatorParameter(0, ParameterIndex::OscillatorRow::kLfoRate);
constexpr int kLfo1Link = ParameterIndex::OscillatorParameter(0, ParameterIndex::OscillatorRow::kLinkAllLfos);
constexpr int kLfo1Sync = ParameterIndex::OscillatorParameter(0, ParameterIndex::OscillatorRow::kLfoTempoSync);
constexpr int kLfo2Rate = ParameterIndex::OscillatorParameter(1, ParameterIndex::OscillatorRow::kLfoRate);
constexpr int kLfo2Link = ParameterIndex::OscillatorParameter(1, ParameterIndex::OscillatorRow::kLinkAllLfos);
constexpr int kLfo2Sync = ParameterIndex::OscillatorParameter(1, ParameterIndex::OscillatorRow::kLfoTempoSync);
constexpr int kLfo3Rate = ParameterIndex::OscillatorParameter(2, ParameterIndex::OscillatorRow::kLfoRate);
constexpr int kLfo3Link = ParameterIndex::OscillatorParameter(2, ParameterIndex::OscillatorRow::kLinkAllLfos);
constexpr int kLfo3Sync = ParameterIndex::OscillatorParameter(2, ParameterIndex::OscillatorRow::kLfoTempoSync);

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

// The start-up program's kick character switched off: oscillator 1 alone plays a sine at the
// key's pitch, without sub-oscillator, click or pitch sweep, both envelopes held at full level,
// the equaliser flat.
inline void SetPlainSine(harness::VstHost& host) {
  using ParameterIndex::OscillatorParameter;
  using Row = ParameterIndex::OscillatorRow;
  namespace P = ParameterIndex;
  const Setting settings[] = {{OscillatorParameter(0, Row::kWaveform), 0.0f},
                              {OscillatorParameter(0, Row::kTune), 0.5f},
                              {OscillatorParameter(0, Row::kPitch), 0.5f},
                              {P::kUnisonVoices, 0.0f},
                              {P::kGlobalTranspose, 0.5f},
                              {OscillatorParameter(0, Row::kSaturation), 0.0f},
                              {OscillatorParameter(0, Row::kLfoToVolume), 0.0f},
                              {OscillatorParameter(0, Row::kLfoToTune), 0.0f},
                              {OscillatorParameter(0, Row::kLfoToFilter), 0.0f},
                              {OscillatorParameter(0, Row::kLfoToPan), 0.0f},
                              {OscillatorParameter(1, Row::kOnOff), 0.0f},
                              {OscillatorParameter(2, Row::kOnOff), 0.0f},
                              {P::kVolumeEnvelopeAttack, 0.0f},
                              {P::kVolumeEnvelopeSustain, 1.0f},
                              {P::kSubOscAmount, 0.0f},
                              {P::kSubOscClick, 0.0f},
                              {P::kFilterEnvelopeAttack, 0.0f},
                              {P::kFilterEnvelopeSustain, 1.0f},
                              {P::kNoteTransposeMode, 0.0f},
                              {P::kPitchEnvelopeOnOff, 0.0f},
                              {P::kEqBassRange, 0.5f},
                              {P::kEqMidRange, 0.5f},
                              {P::kEqHighRange, 0.5f},
                              {P::kEqLowPassHighPassFilter, 0.5f}};
  for (auto [index, value] : settings) host.SetParameter(index, value);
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
