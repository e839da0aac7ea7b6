// The effect chain through the whole instrument: every effect parameter acts on a plain tone,
// the output saturator runs with the effects bypassed, and the delay follows the host tempo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "harness/VstHost.h"
#include "tests/host/HostRig.h"
#include "tests/host/SignalMeasures.h"

using harness::Precision;
using harness::VstHost;
using host_test::NoteEvent;
using host_test::Peak;

namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 256;
constexpr std::int64_t kFrames = 65536;     // covers two echoes of a 0.5 s delay after the note
constexpr std::int64_t kNoteOff = 16384;
constexpr std::int64_t kLaterAt = 8192;     // where a case's later settings arrive
constexpr int kReferenceNote = 57;          // 440 Hz

struct Setting {
  int index;
  float value;
};

// One held sine at the key's pitch with every effect unit off but the chain running; the
// release is instant so that delay tails stand alone.
void PlainSineThroughChain(VstHost& h) {
  const Setting settings[] = {
      {1, 0.0f},   {3, 0.5f},   {7, 0.5f},   {93, 0.0f},  {85, 0.5f},  {5, 0.0f},   {17, 0.0f},
      {18, 0.0f},  {19, 0.0f},  {20, 0.0f},  {21, 0.0f},  {42, 0.0f},  {63, 0.0f},  {65, 1.0f},
      {66, 0.0f},  {80, 0.0f},  {84, 0.0f},  {70, 0.0f},  {72, 1.0f},  {86, 0.0f},  {88, 0.0f},
      {77, 0.0f},  {78, 0.0f},
      // Every unit in its neutral state.
      {96, 0.5f},  {97, 0.5f},  {98, 0.5f},  {99, 0.5f},
      {100, 0.0f}, {101, 0.0f}, {102, 0.0f}, {103, 0.0f}, {104, 1.0f}, {105, 0.0f}, {106, 0.0f},
      {107, 0.0f}, {108, 0.0f}, {109, 0.0f}, {110, 1.0f}, {111, 1.0f}, {112, 0.0f},
      {113, 0.0f}, {114, 0.0f}, {115, 0.0f}, {116, 1.0f}, {117, 0.0f}, {118, 0.0f}, {119, 0.0f},
      {120, 0.5f},
      {121, 0.0f}, {122, 0.0f}, {123, 0.1f}, {124, 0.0f}, {125, 0.0f}, {126, 0.0f}, {127, 0.2f},
      {128, 0.0f}, {129, 0.0f}, {130, 1.0f}, {131, 0.5f},
      {132, 0.0f}, {133, 0.0f}, {134, 0.5f}, {135, 0.0f}, {136, 1.0f}, {138, 0.5f}};
  for (auto [index, value] : settings) h.SetParameter(index, value);
}

using Output = host_test::Channels;

struct Take {
  std::vector<Setting> settings;  // after the plain set-up
  std::vector<Setting> later;     // at kLaterAt
  int note = kReferenceNote;
  int velocity = 100;
};

// A fresh instrument for every take: no state of an earlier take can leak into the next.
Output Render(const Take& take) {
  host_test::HostedInstrument kv(kRate, kBlock, 120.0);
  EXPECT_TRUE(kv.Loaded());
  VstHost& h = kv.host;
  PlainSineThroughChain(h);
  for (auto [index, value] : take.settings) h.SetParameter(index, value);
  h.Schedule(NoteEvent(0, take.note, take.velocity));
  h.Schedule(NoteEvent(kNoteOff, take.note, 0));
  Output first = kv.Render(kLaterAt);
  for (auto [index, value] : take.later) h.SetParameter(index, value);
  const Output rest = kv.Render(kFrames - kLaterAt);
  for (int ch = 0; ch < 2; ++ch) first[ch].insert(first[ch].end(), rest[ch].begin(), rest[ch].end());
  return first;
}

bool AllFinite(const Output& x) {
  for (const auto& channel : x)
    for (double v : channel)
      if (!std::isfinite(v)) return false;
  return true;
}

// RMS of b - a over both channels in [begin, end), relative to a's RMS there.
double RelativeChange(const Output& a, const Output& b, std::int64_t begin, std::int64_t end) {
  double diff = 0.0, ref = 0.0;
  for (int ch = 0; ch < 2; ++ch) {
    for (std::int64_t i = begin; i < end; ++i) {
      const double d = b[ch][i] - a[ch][i];
      diff += d * d;
      ref += a[ch][i] * a[ch][i];
    }
  }
  return ref > 0.0 ? std::sqrt(diff / ref) : (diff > 0.0 ? HUGE_VAL : 0.0);
}

struct EffectCase {
  const char* what;
  int index;
  float neutral;
  float changed;
  std::vector<Setting> context;  // what the parameter needs to act
  double minChange = 0.05;       // relative RMS change that counts as audible
  std::vector<Setting> later = {};
  std::int64_t begin = 2048;     // compared frames; the first ones hold the start-up glides
  std::int64_t end = kFrames;
  int note = kReferenceNote;
  int velocity = 100;
};

// A non-linear curve: the linear ramp (type 0) only scales.
constexpr float kCurve = 0.5f;
const std::vector<Setting> kDistortionOn = {{100, 1.0f}};
const std::vector<Setting> kShaperOn = {{100, 1.0f}, {105, 0.7f}};
const std::vector<Setting> kModOn = {{121, 1.0f}};

std::vector<Setting> With(std::vector<Setting> a, std::initializer_list<Setting> b) {
  a.insert(a.end(), b);
  return a;
}

const std::vector<EffectCase>& Cases() {
  static const std::vector<EffectCase> cases = {
      // Equaliser and sweep. The treble shelf sits at 4400 Hz, so it is heard on a high key.
      {"EQ bass +24 dB", 96, 0.5f, 1.0f, {}},
      {"EQ mid adds its band", 97, 0.5f, 1.0f, {}},
      {"EQ mid 0 leaves the band stop alone", 97, 0.5f, 0.0f, {}},
      {"EQ treble +24 dB", 98, 0.5f, 1.0f, {}, 0.05, {}, 2048, kFrames, 93},
      {"sweep low-pass closes", 99, 0.5f, 0.1f, {}},
      {"sweep high-pass opens", 99, 0.5f, 0.9f, {}},
      // Distortion stage.
      {"distortion unit on", 100, 0.0f, 1.0f, {{101, 1.0f}, {102, kCurve}}},
      {"distortion amount", 101, 0.0f, 1.0f, With(kDistortionOn, {{102, kCurve}})},
      {"distortion type", 102, 0.0f, kCurve, With(kDistortionOn, {{101, 1.0f}})},
      {"distortion mode boost", 103, 0.0f, 0.5f, With(kDistortionOn, {{101, 1.0f}, {102, kCurve}})},
      // The 512 points are close together: stepping between them changes little, but it must.
      {"curve interpolation none", 104, 1.0f, 0.0f, With(kDistortionOn, {{101, 1.0f}, {102, kCurve}}),
       0.01},
      {"dynamic shaper amount", 105, 0.0f, 0.7f, kDistortionOn},
      {"dynamic shaper invert", 106, 0.0f, 1.0f, kShaperOn},
      {"dynamic shaper waveform", 107, 0.0f, 1.0f, kShaperOn},
      {"dynamic shaper mode", 108, 0.0f, 1.0f, kShaperOn},
      {"dynamic shaper polarity", 109, 0.0f, 0.5f, kShaperOn},
      {"bit crusher", 110, 1.0f, 0.1f, kDistortionOn},
      {"sample-rate reduction", 111, 1.0f, 0.5f, kDistortionOn},
      {"gate", 112, 0.0f, 0.3f, kDistortionOn},
      // Filter unit: 0.2 is a cutoff near 47 Hz, 0.3 near 101 Hz, 0.5 near 470 Hz.
      {"filter unit on", 113, 0.0f, 1.0f, {{116, 0.2f}}},
      {"filter input drive", 114, 0.0f, 1.0f, {{113, 1.0f}}},
      {"filter balance", 115, 0.0f, 1.0f, {{113, 1.0f}, {116, 0.3f}, {118, 1.0f / 3.0f}, {119, 0.6f}}},
      {"filter cutoff", 116, 1.0f, 0.2f, {{113, 1.0f}}},
      {"filter resonance", 117, 0.0f, 1.0f, {{113, 1.0f}, {116, 0.5f}}},
      {"filter 1 type", 118, 0.0f, 1.0f / 3.0f, {{113, 1.0f}, {116, 0.2f}}},
      {"filter 2 type", 119, 0.0f, 0.4f, {{113, 1.0f}, {115, 1.0f}, {116, 0.2f}}},
      // Slow glides over 2048 samples, Medium over 512: heard while the cutoff moves.
      {"filter transition speed", 120, 0.5f, 0.0f, {{113, 1.0f}}, 0.05, {{116, 0.2f}}, kLaterAt,
       kLaterAt + 2048},
      // Modulation unit: 0.1 is a 400 Hz carrier.
      {"modulation unit on", 121, 0.0f, 1.0f, {{122, 1.0f}, {125, 1.0f}}},
      {"ring modulation amount", 122, 0.0f, 1.0f, kModOn},
      {"ring modulation frequency", 123, 0.05f, 0.3f, With(kModOn, {{122, 1.0f}})},
      {"ring modulation waveform", 124, 0.0f, 0.5f, With(kModOn, {{122, 1.0f}})},
      {"phaser depth", 125, 0.0f, 1.0f, kModOn},
      {"phaser feedback", 126, 0.0f, 0.9f, With(kModOn, {{125, 1.0f}})},
      {"phaser rate", 127, 0.0f, 0.5f, With(kModOn, {{125, 1.0f}})},
      // Tempo delay: one beat is 0.5 s at the harness's 120 bpm.
      {"delay amount", 128, 0.0f, 0.5f, {}},
      {"delay feedback", 129, 0.0f, 0.8f, {{128, 0.5f}}},
      {"delay damping", 130, 1.0f, 0.1f, {{128, 0.5f}}},
      {"delay spread", 131, 0.5f, 1.0f, {{128, 0.5f}}},
      // Output stage.
      {"bypass all effects", 132, 0.0f, 1.0f, With(kModOn, {{122, 1.0f}})},
      {"limit output", 133, 0.0f, 1.0f, {{96, 1.0f}, {97, 1.0f}, {138, 1.0f}}, 0.05, {}, 2048, kFrames,
       kReferenceNote, 127},
      {"output balance", 134, 0.5f, 0.0f, {}},
      {"output saturation", 135, 0.0f, 1.0f, {}},
      {"dry/wet mix", 136, 1.0f, 0.0f, With(kModOn, {{122, 1.0f}})},
      {"output volume", 138, 0.5f, 1.0f, {}},
  };
  return cases;
}

Take TakeOf(const EffectCase& c, float value) {
  Take t;
  t.settings = c.context;
  t.settings.push_back({c.index, value});
  t.later = c.later;
  t.note = c.note;
  t.velocity = c.velocity;
  return t;
}

}  // namespace

TEST(EffectChainHostTest, EveryEffectParameterChangesAPlainTone) {
  std::vector<int> covered;
  for (const EffectCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    const Output neutral = Render(TakeOf(c, c.neutral));
    const Output changed = Render(TakeOf(c, c.changed));
    ASSERT_TRUE(AllFinite(neutral));
    ASSERT_TRUE(AllFinite(changed));
    EXPECT_GT(Peak(neutral), 0.01);
    const double change = RelativeChange(neutral, changed, c.begin, c.end);
    EXPECT_GT(change, c.minChange) << "parameter " << c.index;
    covered.push_back(c.index);
  }
  for (int index = 96; index <= 138; ++index) {
    if (index == 137) continue;  // the gap in the parameter list
    EXPECT_NE(std::find(covered.begin(), covered.end(), index), covered.end()) << index;
  }
}

TEST(EffectChainHostTest, TheSameSettingsRenderTheSameSound) {
  // The comparisons above rest on this: differences come from the parameter, not from chance.
  Take busy;
  busy.settings = {{100, 1.0f}, {101, 1.0f}, {102, kCurve}, {105, 0.5f}, {113, 1.0f}, {116, 0.5f},
                   {121, 1.0f}, {122, 0.5f}, {125, 1.0f}, {128, 0.5f}, {129, 0.5f}, {135, 0.5f}};
  const Output a = Render(busy);
  const Output b = Render(busy);
  EXPECT_GT(Peak(a), 0.01);
  EXPECT_EQ(RelativeChange(a, b, 0, kFrames), 0.0);
}

TEST(EffectChainHostTest, BypassAllLeavesTheOutputSaturatorRunning) {
  Take dry, saturated;
  dry.settings = {{132, 1.0f}, {135, 0.0f}};
  saturated.settings = {{132, 1.0f}, {135, 1.0f}};
  const Output a = Render(dry);
  const Output b = Render(saturated);
  ASSERT_GT(Peak(a), 0.01);
  EXPECT_GT(RelativeChange(a, b, 2048, kNoteOff), 0.05);
}

TEST(EffectChainHostTest, LimitOutputHoldsALoudSoundBelowFullScale) {
  Take loud;
  loud.settings = {{96, 1.0f}, {97, 1.0f}, {138, 1.0f}, {133, 0.0f}};
  loud.velocity = 127;
  ASSERT_GT(Peak(Render(loud)), 1.0);  // the case is only worth something when it clips
  loud.settings.back().value = 1.0f;
  EXPECT_LE(Peak(Render(loud)), 0.98777);
}

namespace {

// The lag in [minLag, maxLag] at which the output best repeats the frames [at, at + length).
std::int64_t EchoLag(const std::vector<double>& x, std::int64_t at, std::int64_t length,
                     std::int64_t minLag, std::int64_t maxLag) {
  std::int64_t best = -1;
  double bestScore = 0.0;
  for (std::int64_t lag = minLag; lag <= maxLag; ++lag) {
    if (at + lag + length > static_cast<std::int64_t>(x.size())) break;
    double s = 0.0;
    for (std::int64_t k = 0; k < length; ++k) s += x[at + k] * x[at + lag + k];
    if (s > bestScore) {
      bestScore = s;
      best = lag;
    }
  }
  return best;
}

}  // namespace

TEST(EffectChainHostTest, TheDelayFollowsAHostTempoChange) {
  host_test::HostedInstrument kv(kRate, kBlock, 120.0);
  ASSERT_TRUE(kv.Loaded());
  VstHost& h = kv.host;
  PlainSineThroughChain(h);
  // Full echo, no repeats, no damping, both sides one beat.
  for (auto [index, value] : {Setting{128, 1.0f}, Setting{129, 0.0f}, Setting{130, 1.0f}, Setting{131, 0.5f}})
    h.SetParameter(index, value);
  constexpr std::int64_t kClick = 96;  // frames
  const auto click = [&](std::int64_t at) {
    h.Schedule(NoteEvent(at, kReferenceNote, 100));
    h.Schedule(NoteEvent(at + kClick, kReferenceNote, 0));
  };
  const auto lagAfterClick = [&](double bpm) {
    const std::int64_t start = h.SamplePosition();
    click(start + 1000);
    const Output out = kv.Render(45000);
    EXPECT_GT(Peak(out), 0.01);
    const std::int64_t lag = EchoLag(out[0], 1000 - 16, kClick + 64, 5000, 40000);
    EXPECT_NEAR(static_cast<double>(lag), std::trunc(60.0 / bpm * kRate), 4.0) << bpm << " bpm";
  };
  lagAfterClick(120.0);  // 22050 samples
  // The host changes its tempo between two blocks while the instrument plays on.
  h.SetTempo(90.0);
  Output settle;
  ASSERT_TRUE(h.Render(4 * kBlock, Precision::Float64, settle));
  lagAfterClick(90.0);  // 29400 samples
  h.SetTempo(120.0);
  ASSERT_TRUE(h.Render(4 * kBlock, Precision::Float64, settle));
  lagAfterClick(120.0);  // and back when the line shrinks again
}
