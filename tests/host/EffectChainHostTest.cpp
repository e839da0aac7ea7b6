// The effect chain through the whole instrument: every effect parameter acts on a plain tone,
// the output saturator runs with the effects bypassed, and the delay follows the host tempo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/ParameterIds.h"
#include "harness/VstHost.h"
#include "tests/host/HostRig.h"
#include "tests/host/SignalMeasures.h"

using harness::Precision;
using harness::VstHost;
using host_test::NoteEvent;
using host_test::Peak;
namespace P = ParameterIndex;
using ParameterIndex::OscillatorParameter;
using Row = ParameterIndex::OscillatorRow;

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
  host_test::SetPlainSine(h);
  const Setting settings[] = {{P::kVolumeEnvelopeRelease, 0.0f},
                              {P::kFilterEnvelopeToDistortion, 0.0f},
                              {P::kFilterEnvelopeToDynamicShaper, 0.0f},
                              // Every unit in its neutral state.
                              {P::kDistortionUnitOnOff, 0.0f},
                              {P::kDistortionAmount, 0.0f},
                              {P::kDistortionType, 0.0f},
                              {P::kDistortionMode, 0.0f},
                              {P::kDistortionCurveInterpolation, 1.0f},
                              {P::kDynamicShaperAmount, 0.0f},
                              {P::kDynamicShaperInvertShape, 0.0f},
                              {P::kDynamicShaperWaveform, 0.0f},
                              {P::kDynamicShaperMode, 0.0f},
                              {P::kDynamicShaperPolarity, 0.0f},
                              {P::kBitCrusherQuantization, 1.0f},
                              {P::kSampleRateReduction, 1.0f},
                              {P::kGateCrackLevel, 0.0f},
                              {P::kFilterUnitOnOff, 0.0f},
                              {P::kFilterInputDrive, 0.0f},
                              {P::kFilterBalance, 0.0f},
                              {P::kFilterCutoffFrequency, 1.0f},
                              {P::kFilterResonanceBandwidth, 0.0f},
                              {P::kFilter1Type, 0.0f},
                              {P::kFilter2Type, 0.0f},
                              {P::kFilterTransitionSpeed, 0.5f},
                              {P::kModulationFxOnOff, 0.0f},
                              {P::kRingModulationAmount, 0.0f},
                              {P::kRingModulationFrequency, 0.1f},
                              {P::kRingModulationWaveform, 0.0f},
                              {P::kPhaserDepth, 0.0f},
                              {P::kPhaserFeedback, 0.0f},
                              {P::kPhaserRate, 0.2f},
                              {P::kTempoDelayAmount, 0.0f},
                              {P::kTempoDelayFeedback, 0.0f},
                              {P::kTempoDelayDamping, 1.0f},
                              {P::kTempoDelaySpread, 0.5f},
                              {P::kBypassAllEffects, 0.0f},
                              {P::kLimitOutput, 0.0f},
                              {P::kOutputStereoPanning, 0.5f},
                              {P::kOutputSaturation, 0.0f},
                              {P::kOutputDryWetMix, 1.0f},
                              {P::kOutputVolume, 0.5f}};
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
const std::vector<Setting> kDistortionOn = {{P::kDistortionUnitOnOff, 1.0f}};
const std::vector<Setting> kShaperOn = {{P::kDistortionUnitOnOff, 1.0f}, {P::kDynamicShaperAmount, 0.7f}};
const std::vector<Setting> kModOn = {{P::kModulationFxOnOff, 1.0f}};

std::vector<Setting> With(std::vector<Setting> a, std::initializer_list<Setting> b) {
  a.insert(a.end(), b);
  return a;
}

const std::vector<EffectCase>& Cases() {
  static const std::vector<EffectCase> cases = {
      // Equaliser and sweep. The treble shelf sits at 4400 Hz, so it is heard on a high key.
      {"EQ bass +24 dB", P::kEqBassRange, 0.5f, 1.0f, {}},
      {"EQ mid adds its band", P::kEqMidRange, 0.5f, 1.0f, {}},
      {"EQ mid 0 leaves the band stop alone", P::kEqMidRange, 0.5f, 0.0f, {}},
      {"EQ treble +24 dB", P::kEqHighRange, 0.5f, 1.0f, {}, 0.05, {}, 2048, kFrames, 93},
      {"sweep low-pass closes", P::kEqLowPassHighPassFilter, 0.5f, 0.1f, {}},
      {"sweep high-pass opens", P::kEqLowPassHighPassFilter, 0.5f, 0.9f, {}},
      // Distortion stage.
      {"distortion unit on",
       P::kDistortionUnitOnOff,
       0.0f,
       1.0f,
       {{P::kDistortionAmount, 1.0f}, {P::kDistortionType, kCurve}}},
      {"distortion amount", P::kDistortionAmount, 0.0f, 1.0f,
       With(kDistortionOn, {{P::kDistortionType, kCurve}})},
      {"distortion type", P::kDistortionType, 0.0f, kCurve,
       With(kDistortionOn, {{P::kDistortionAmount, 1.0f}})},
      {"distortion mode boost", P::kDistortionMode, 0.0f, 0.5f,
       With(kDistortionOn, {{P::kDistortionAmount, 1.0f}, {P::kDistortionType, kCurve}})},
      // The 512 points are close together: stepping between them changes little, but it must.
      {"curve interpolation none", P::kDistortionCurveInterpolation, 1.0f, 0.0f,
       With(kDistortionOn, {{P::kDistortionAmount, 1.0f}, {P::kDistortionType, kCurve}}), 0.01},
      {"dynamic shaper amount", P::kDynamicShaperAmount, 0.0f, 0.7f, kDistortionOn},
      {"dynamic shaper invert", P::kDynamicShaperInvertShape, 0.0f, 1.0f, kShaperOn},
      {"dynamic shaper waveform", P::kDynamicShaperWaveform, 0.0f, 1.0f, kShaperOn},
      {"dynamic shaper mode", P::kDynamicShaperMode, 0.0f, 1.0f, kShaperOn},
      {"dynamic shaper polarity", P::kDynamicShaperPolarity, 0.0f, 0.5f, kShaperOn},
      {"bit crusher", P::kBitCrusherQuantization, 1.0f, 0.1f, kDistortionOn},
      {"sample-rate reduction", P::kSampleRateReduction, 1.0f, 0.5f, kDistortionOn},
      {"gate", P::kGateCrackLevel, 0.0f, 0.3f, kDistortionOn},
      // Filter unit: 0.2 is a cutoff near 47 Hz, 0.3 near 101 Hz, 0.5 near 470 Hz.
      {"filter unit on", P::kFilterUnitOnOff, 0.0f, 1.0f, {{P::kFilterCutoffFrequency, 0.2f}}},
      {"filter input drive", P::kFilterInputDrive, 0.0f, 1.0f, {{P::kFilterUnitOnOff, 1.0f}}},
      {"filter balance",
       P::kFilterBalance,
       0.0f,
       1.0f,
       {{P::kFilterUnitOnOff, 1.0f},
        {P::kFilterCutoffFrequency, 0.3f},
        {P::kFilter1Type, 1.0f / 3.0f},
        {P::kFilter2Type, 0.6f}}},
      {"filter cutoff", P::kFilterCutoffFrequency, 1.0f, 0.2f, {{P::kFilterUnitOnOff, 1.0f}}},
      {"filter resonance",
       P::kFilterResonanceBandwidth,
       0.0f,
       1.0f,
       {{P::kFilterUnitOnOff, 1.0f}, {P::kFilterCutoffFrequency, 0.5f}}},
      {"filter 1 type",
       P::kFilter1Type,
       0.0f,
       1.0f / 3.0f,
       {{P::kFilterUnitOnOff, 1.0f}, {P::kFilterCutoffFrequency, 0.2f}}},
      {"filter 2 type",
       P::kFilter2Type,
       0.0f,
       0.4f,
       {{P::kFilterUnitOnOff, 1.0f}, {P::kFilterBalance, 1.0f}, {P::kFilterCutoffFrequency, 0.2f}}},
      // Slow glides over 2048 samples, Medium over 512: heard while the cutoff moves.
      {"filter transition speed",
       P::kFilterTransitionSpeed,
       0.5f,
       0.0f,
       {{P::kFilterUnitOnOff, 1.0f}},
       0.05,
       {{P::kFilterCutoffFrequency, 0.2f}},
       kLaterAt,
       kLaterAt + 2048},
      // Modulation unit: 0.1 is a 400 Hz carrier.
      {"modulation unit on",
       P::kModulationFxOnOff,
       0.0f,
       1.0f,
       {{P::kRingModulationAmount, 1.0f}, {P::kPhaserDepth, 1.0f}}},
      {"ring modulation amount", P::kRingModulationAmount, 0.0f, 1.0f, kModOn},
      {"ring modulation frequency", P::kRingModulationFrequency, 0.05f, 0.3f,
       With(kModOn, {{P::kRingModulationAmount, 1.0f}})},
      {"ring modulation waveform", P::kRingModulationWaveform, 0.0f, 0.5f,
       With(kModOn, {{P::kRingModulationAmount, 1.0f}})},
      {"phaser depth", P::kPhaserDepth, 0.0f, 1.0f, kModOn},
      {"phaser feedback", P::kPhaserFeedback, 0.0f, 0.9f, With(kModOn, {{P::kPhaserDepth, 1.0f}})},
      {"phaser rate", P::kPhaserRate, 0.0f, 0.5f, With(kModOn, {{P::kPhaserDepth, 1.0f}})},
      // Tempo delay: one beat is 0.5 s at the harness's 120 bpm.
      {"delay amount", P::kTempoDelayAmount, 0.0f, 0.5f, {}},
      {"delay feedback", P::kTempoDelayFeedback, 0.0f, 0.8f, {{P::kTempoDelayAmount, 0.5f}}},
      {"delay damping", P::kTempoDelayDamping, 1.0f, 0.1f, {{P::kTempoDelayAmount, 0.5f}}},
      {"delay spread", P::kTempoDelaySpread, 0.5f, 1.0f, {{P::kTempoDelayAmount, 0.5f}}},
      // Output stage.
      {"bypass all effects", P::kBypassAllEffects, 0.0f, 1.0f,
       With(kModOn, {{P::kRingModulationAmount, 1.0f}})},
      {"limit output",
       P::kLimitOutput,
       0.0f,
       1.0f,
       {{P::kEqBassRange, 1.0f}, {P::kEqMidRange, 1.0f}, {P::kOutputVolume, 1.0f}},
       0.05,
       {},
       2048,
       kFrames,
       kReferenceNote,
       127},
      {"output balance", P::kOutputStereoPanning, 0.5f, 0.0f, {}},
      {"output saturation", P::kOutputSaturation, 0.0f, 1.0f, {}},
      {"dry/wet mix", P::kOutputDryWetMix, 1.0f, 0.0f, With(kModOn, {{P::kRingModulationAmount, 1.0f}})},
      {"output volume", P::kOutputVolume, 0.5f, 1.0f, {}},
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
  for (int index = P::kFirstEffect; index <= P::kLastEffect; ++index) {
    if (index == P::kNeverDeclared) continue;  // the gap in the parameter list
    EXPECT_NE(std::find(covered.begin(), covered.end(), index), covered.end()) << index;
  }
}

TEST(EffectChainHostTest, TheSameSettingsRenderTheSameSound) {
  // The comparisons above rest on this: differences come from the parameter, not from chance.
  Take busy;
  busy.settings = {
      {P::kDistortionUnitOnOff, 1.0f}, {P::kDistortionAmount, 1.0f},     {P::kDistortionType, kCurve},
      {P::kDynamicShaperAmount, 0.5f}, {P::kFilterUnitOnOff, 1.0f},      {P::kFilterCutoffFrequency, 0.5f},
      {P::kModulationFxOnOff, 1.0f},   {P::kRingModulationAmount, 0.5f}, {P::kPhaserDepth, 1.0f},
      {P::kTempoDelayAmount, 0.5f},    {P::kTempoDelayFeedback, 0.5f},   {P::kOutputSaturation, 0.5f}};
  const Output a = Render(busy);
  const Output b = Render(busy);
  EXPECT_GT(Peak(a), 0.01);
  EXPECT_EQ(RelativeChange(a, b, 0, kFrames), 0.0);
}

TEST(EffectChainHostTest, BypassAllLeavesTheOutputSaturatorRunning) {
  Take dry, saturated;
  dry.settings = {{P::kBypassAllEffects, 1.0f}, {P::kOutputSaturation, 0.0f}};
  saturated.settings = {{P::kBypassAllEffects, 1.0f}, {P::kOutputSaturation, 1.0f}};
  const Output a = Render(dry);
  const Output b = Render(saturated);
  ASSERT_GT(Peak(a), 0.01);
  EXPECT_GT(RelativeChange(a, b, 2048, kNoteOff), 0.05);
}

TEST(EffectChainHostTest, LimitOutputHoldsALoudSoundBelowFullScale) {
  Take loud;
  loud.settings = {
      {P::kEqBassRange, 1.0f}, {P::kEqMidRange, 1.0f}, {P::kOutputVolume, 1.0f}, {P::kLimitOutput, 0.0f}};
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
  for (auto [index, value] : {Setting{P::kTempoDelayAmount, 1.0f}, Setting{P::kTempoDelayFeedback, 0.0f},
                              Setting{P::kTempoDelayDamping, 1.0f}, Setting{P::kTempoDelaySpread, 0.5f}})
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
