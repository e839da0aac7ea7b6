/*
 * Tests how single parameter changes spread through KromVelto. It covers LFO rates copied between
 * linked oscillators and reported to the host as automation, tempo-synced rates, the pitch-bend
 * range, and the pitch and display envelopes. The fixture builds a plug-in on a fake host whose
 * tempo the tests set and whose automation calls they record. Set mirrors a host edit by storing a
 * value and then calling HandleParamChange. Tests that need the tempo run one block first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/ParameterIds.h"
#include "core/KromVelto.h"

namespace P = ParameterIndex;
using ProgramSlot::SlotOf;
using Row = ParameterIndex::OscillatorRow;
using ProgramSlot::OscillatorSlot;

namespace {

// A host that reports a settable tempo and records automation.
struct TestHost {
  // Static because the host callback is a plain function with no object to reach; SetUp resets
  // both before each test.
  static inline double tempo = 120.0;
  static inline std::vector<std::pair<int, float>> automation;
  static vst::VstIntPtr VST_CALL Callback(vst::AEffect*, vst::VstInt32 opcode, vst::VstInt32 index,
                                          vst::VstIntPtr, void*, float opt) {
    // Static so the pointer handed back to the plug-in stays valid after the callback returns.
    static vst::VstTimeInfo info{};
    if (opcode == vst::audioMasterGetTime) {
      info.tempo = tempo;
      info.flags = vst::kVstTempoValid;
      return reinterpret_cast<vst::VstIntPtr>(&info);
    }
    if (opcode == vst::audioMasterAutomate) automation.emplace_back(index, opt);
    return 0;
  }
};

class ApplyVoiceParamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHost::tempo = 120.0;
    TestHost::automation.clear();
    plug = std::make_unique<KromVelto>(&TestHost::Callback);
    // Pushes every initial value through HandleParamChange once, then drops whatever automation
    // that produced, so each test records only its own calls.
    for (int i = 0; i < P::kCount; ++i) plug->HandleParamChange(i);
    TestHost::automation.clear();
  }
  // One block through the host's process entry, which reads the host's tempo.
  void Process(int frames = 64) {
    std::vector<float> l(static_cast<std::size_t>(frames)), r(static_cast<std::size_t>(frames));
    float* out[2] = {l.data(), r.data()};
    plug->GetAEffect()->processReplacing(plug->GetAEffect(), nullptr, out, frames);
  }
  void Set(int index, double value) {
    plug->GetParam(index)->Set(value);
    plug->HandleParamChange(index);
  }
  double Value(int index) { return plug->GetParam(index)->Value(); }
  std::unique_ptr<KromVelto> plug;
};

}  // namespace

// PitchFactor maps 0..1 to a factor from 0.5 to 2, with 1 at the centre, so one octave each way;
// TuneFactor spans one semitone each way, 2^(±1/12).
TEST(PitchAndTuneFactorTest, Endpoints) {
  EXPECT_EQ(KromVelto::PitchFactor(0.5), 1.0);
  EXPECT_NEAR(KromVelto::PitchFactor(0.0), 0.5, 1e-14);
  EXPECT_NEAR(KromVelto::PitchFactor(1.0), 2.0, 1e-14);
  EXPECT_EQ(KromVelto::TuneFactor(0.5), 1.0);
  EXPECT_DOUBLE_EQ(KromVelto::TuneFactor(1.0), std::pow(2.0, 1.0 / 12.0));
  EXPECT_DOUBLE_EQ(KromVelto::TuneFactor(0.0), 1.0 / std::pow(2.0, 1.0 / 12.0));
}

TEST_F(ApplyVoiceParamTest, LinkedRateIsCopiedToTheOtherLfos) {
  Set(P::OscillatorParameter(0, Row::kLinkAllLfos), 1.0);
  Set(P::OscillatorParameter(1, Row::kLinkAllLfos), 0.0);
  Set(P::OscillatorParameter(2, Row::kLinkAllLfos), 0.0);
  TestHost::automation.clear();
  // With only oscillator 0 linked, its new rate is written to the other two LFO rates (parameters
  // 34 and 55), and each copy is reported to the host once, in oscillator order.
  Set(P::OscillatorParameter(0, Row::kLfoRate), 0.3);
  EXPECT_DOUBLE_EQ(Value(34), 0.3);
  EXPECT_DOUBLE_EQ(Value(55), 0.3);
  ASSERT_EQ(TestHost::automation.size(), 2u);
  EXPECT_EQ(TestHost::automation[0].first, 34);
  EXPECT_EQ(TestHost::automation[1].first, 55);
}

TEST_F(ApplyVoiceParamTest, WeakLinkCopiesNothingButStillExcludes) {
  // A link value of 0.4 copies no rate, so 34 keeps its value. It still counts as on for
  // exclusion: switching oscillator 1's link on clears oscillator 0's link, parameter 14, both in
  // the parameter and in its program slot.
  Set(P::OscillatorParameter(0, Row::kLinkAllLfos), 0.4);
  Set(P::OscillatorParameter(0, Row::kLfoRate), 0.3);
  EXPECT_NE(Value(34), 0.3);
  Set(P::OscillatorParameter(1, Row::kLinkAllLfos), 1.0);
  EXPECT_EQ(Value(14), 0.0);
  EXPECT_EQ(plug->CurrentValues()[OscillatorSlot(0, Row::kLinkAllLfos)], 0.0);
}

TEST_F(ApplyVoiceParamTest, SwitchingOneLinkOnSwitchesTheOthersOffInOrder) {
  Set(P::OscillatorParameter(1, Row::kLinkAllLfos), 1.0);
  plug->GetParam(P::OscillatorParameter(2, Row::kLinkAllLfos))->Set(1.0);  // both on, as a loaded state could leave them
  plug->HandleParamChange(P::OscillatorParameter(2, Row::kLinkAllLfos));
  plug->GetParam(P::OscillatorParameter(1, Row::kLinkAllLfos))->Set(1.0);
  plug->HandleParamChange(P::OscillatorParameter(1, Row::kLinkAllLfos));
  TestHost::automation.clear();
  // Switching oscillator 0's link on clears both other links, 35 and 56, and the first automation
  // sent is for oscillator 1's link, so they are cleared in oscillator order.
  Set(P::OscillatorParameter(0, Row::kLinkAllLfos), 1.0);
  EXPECT_EQ(Value(35), 0.0);
  EXPECT_EQ(Value(56), 0.0);
  ASSERT_GE(TestHost::automation.size(), 1u);
  EXPECT_EQ(TestHost::automation.front().first, 35);
}

TEST_F(ApplyVoiceParamTest, TempoSyncedRates) {
  struct Case {
    double tempo;
    double sync;
    double before;
    double rate;
  };
  // before is the free rate set while sync is off; rate is what parameter 13, oscillator 0's LFO
  // rate, must hold once the sync value is applied.
  const Case cases[] = {
      {120.0, 5.0 / 9.0, 0.7, 0.1},  // step 5: 2 Hz
      {120.0, 1.0, 0.7, 1.0},        // step 9: 1.6 capped at the range
      {120.0, 0.05, 0.7, 0.7},       // step 0: the free rate stays
      {0.0, 5.0 / 9.0, 0.7, 0.7},    // no host tempo: the free rate stays
  };
  for (const Case& c : cases) {
    TestHost::tempo = c.tempo;
    // A block runs first so the plug-in reads this case's tempo before the sync change is handled.
    Process();
    // Sync is cleared first so each case starts from an unsynced LFO holding the free rate before.
    Set(P::OscillatorParameter(0, Row::kLfoTempoSync), 0.0);
    Set(P::OscillatorParameter(0, Row::kLfoRate), c.before);
    Set(P::OscillatorParameter(0, Row::kLfoTempoSync), c.sync);
    EXPECT_NEAR(Value(13), c.rate, 1e-12) << c.tempo << " " << c.sync;
  }
}

TEST_F(ApplyVoiceParamTest, TempoChangeRefreshesSyncedRates) {
  // Step 5 gives 0.1 at 120 BPM; at 60 BPM the same step must give half, 0.05. So the synced rate
  // follows the tempo, refreshed when the block after ResetEngine reads the new one.
  Set(P::OscillatorParameter(0, Row::kLfoTempoSync), 5.0 / 9.0);
  TestHost::tempo = 60.0;
  plug->ResetEngine();
  Process();
  EXPECT_NEAR(Value(13), 0.05, 1e-12);
  EXPECT_EQ(plug->LastHostTempo(), 60.0);
}

TEST_F(ApplyVoiceParamTest, PitchBendRangeAndPitchEnvelope) {
  // Pairs of stored value and the bend range in semitones it must give; 3/7 and 4/7 both land on
  // 6, and the ends give 0 and 12.
  const std::pair<double, double> ranges[] = {{1.0 / 6.0, 2.0}, {3.0 / 7.0, 6.0}, {4.0 / 7.0, 6.0},
                                              {0.0, 0.0}, {1.0, 12.0}};
  for (auto [v, semitones] : ranges) {
    Set(P::kPitchBendRange, v);
    EXPECT_EQ(plug->PitchBendRangeSemitones(), semitones) << v;
  }
  // Any value above zero turns the pitch envelope on; only exactly 0 bypasses it.
  Set(P::kPitchEnvelopeOnOff, 0.0001);
  EXPECT_FALSE(plug->GetPitchEnvelope().IsBypassed());
  Set(P::kPitchEnvelopeOnOff, 0.0);
  EXPECT_TRUE(plug->GetPitchEnvelope().IsBypassed());
  // Duration 0.25 maps to 0.5 s, and power 0 maps to 0.002 rather than to zero.
  Set(P::kPitchEnvelopeDuration, 0.25);
  EXPECT_EQ(plug->GetPitchEnvelope().DurationSeconds(), 0.5);
  Set(P::kPitchEnvelopePower, 0.0);
  EXPECT_EQ(plug->GetPitchEnvelope().Power(), 0.002);
}

TEST_F(ApplyVoiceParamTest, DisplayEnvelopesFollowTheVoices) {
  // Duration 0.4 gives a 2 s time scale; decay 0.5 is half that scale, 0.5 × 2 × 44100 = 44100
  // samples at the 44.1 kHz rate the check assumes.
  Set(P::kVolumeEnvelopeDuration, 0.4);
  Set(P::kVolumeEnvelopeDecay, 0.5);
  EXPECT_DOUBLE_EQ(plug->VolumeDisplayEnvelope().TimeScaleSeconds(), 2.0);
  EXPECT_NEAR(plug->VolumeDisplayEnvelope().DecaySamples(), 0.5 * 2.0 * 44100.0, 1e-6);
  Set(P::kFilterEnvelopeSustain, 0.7);
  EXPECT_EQ(plug->FilterDisplayEnvelope().Sustain(), 0.7);
}

TEST_F(ApplyVoiceParamTest, EffectIndicesLeaveVoiceSlotsAlone) {
  const ProgramValues before = plug->CurrentValues();
  // Indices at or past kFirstEffect, and negative ones, must leave every slot of parameters 0 to
  // kFirstEffect − 1 exactly as it was.
  plug->ApplyVoiceParam(P::kFirstEffect, 0.9);
  plug->ApplyVoiceParam(-4, 0.9);
  for (int i = 0; i < P::kFirstEffect; ++i) {
    const int s = SlotOf(i);
    EXPECT_EQ(plug->CurrentValues()[s], before[s]) << s;
  }
}
