// The voice engine through the whole instrument, as a host drives it: note modes and arpeggio,
// velocity, sub-oscillator and click, release, automation of a sounding note, the parameters'
// texts and start values, and the LFO links and tempo sync as the host sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "base/ParameterIds.h"
#include "harness/VstHost.h"
#include "tests/host/HostRig.h"
#include "tests/host/SignalMeasures.h"

using harness::EditCall;
using harness::VstHost;
using host_test::LoadInstrument;
using host_test::kLfo1Rate, host_test::kLfo1Link, host_test::kLfo1Sync;
using host_test::kLfo2Rate, host_test::kLfo2Link, host_test::kLfo2Sync;
using host_test::kLfo3Rate, host_test::kLfo3Link, host_test::kLfo3Sync;
using host_test::Peak;
using host_test::RisingCrossingHz;
using host_test::Rms;
namespace P = ParameterIndex;
using ParameterIndex::OscillatorParameter;
using Row = ParameterIndex::OscillatorRow;

namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 256;
constexpr double kSemitone = 1.0594630943592953;  // 2^(1/12)

// The oscillators' parameters used here.
constexpr int kOsc1OnOff = OscillatorParameter(0, Row::kOnOff);
constexpr int kOsc1Waveform = OscillatorParameter(0, Row::kWaveform);
constexpr int kOsc1Tune = OscillatorParameter(0, Row::kTune);
constexpr int kOsc1Volume = OscillatorParameter(0, Row::kVolume);
constexpr int kOsc1Pitch = OscillatorParameter(0, Row::kPitch);
constexpr int kLfo1ToVolume = OscillatorParameter(0, Row::kLfoToVolume);

constexpr double kSubAmountMax = 1.259;

// One instrument in a host of its own, started at 44.1 kHz in blocks of 256.
class Instrument : public host_test::HostedInstrument {
 public:
  explicit Instrument(double tempoBpm = 120.0) : HostedInstrument(kRate, kBlock, tempoBpm) {
    if (!Loaded()) return;
    // From the start-up program to a plain held sine: no click, no pitch sweep, and both
    // envelopes held at full level, so the oscillator filters stay open.
    Set(P::kSubOscClick, 0.0);
    Set(P::kPitchEnvelopeOnOff, 0.0);
    Set(P::kVolumeEnvelopeSustain, 1.0);
    Set(P::kFilterEnvelopeSustain, 1.0);
  }
  // Note mode m of 0-9, as the menu sets it.
  void Mode(int m) { Set(P::kNoteTransposeMode, m / 9.0); }
  // The next `frames` frames of the left output.
  std::vector<double> Left(std::int64_t frames) { return Render(frames)[0]; }
};

std::int64_t Frames(double seconds) { return static_cast<std::int64_t>(seconds * kRate); }

// Frequency of a clean sine in [begin, end).
double SineHz(const std::vector<double>& x, std::size_t begin, std::size_t end) {
  return RisingCrossingHz(x, begin, end, kRate);
}

// Magnitude of one frequency over [begin, begin + count), Hann-windowed; `rate` samples per second.
double Magnitude(const std::vector<double>& x, std::size_t begin, std::size_t count, double hz,
                 double rate = kRate) {
  const double w = 2.0 * std::numbers::pi * hz / rate;
  double re = 0.0, im = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (count - 1));
    re += hann * x[begin + i] * std::cos(w * i);
    im -= hann * x[begin + i] * std::sin(w * i);
  }
  return std::hypot(re, im) / static_cast<double>(count);
}

EditCall Automate(int index, double value) {
  return EditCall{EditCall::Kind::Automate, index, static_cast<float>(value)};
}

}  // namespace

// ---- Pitch.

TEST(VoiceEngineHostTest, EveryNoteModePlaysItsFrequency) {
  struct Case {
    int mode;
    int note;
    double hz;
  };
  const Case cases[] = {
      {0, 69, 880.0},  {1, 69, 440.0},  {2, 69, 1760.0}, {1, 57, 220.0},
      {2, 50, 1760.0 * std::pow(2.0, -19.0 / 12.0)},      // the octave-up table off note 69
      {3, 40, 39.2},   {3, 90, 39.2},   {4, 60, 44.0},   {4, 30, 44.0},   {5, 60, 50.0},
      {6, 60, 56.0},   {7, 60, 64.84},  {7, 100, 64.84},
  };
  for (const Case& c : cases) {
    Instrument kv;
    ASSERT_TRUE(kv.Loaded());
    kv.Mode(c.mode);
    kv.Note(0, c.note, 100);
    const auto out = kv.Left(Frames(1.2));
    const double hz = SineHz(out, Frames(0.2), out.size());
    EXPECT_NEAR(hz, c.hz, c.hz * 5e-4) << "mode " << c.mode << " note " << c.note;
  }
}

TEST(VoiceEngineHostTest, ArpeggioStepsThroughItsChordEverySixteenthOfTheHostTempo) {
  const double major[3] = {1.0, std::pow(2.0, 4.0 / 12.0), std::pow(2.0, 7.0 / 12.0)};
  const double minor[3] = {1.0, std::pow(2.0, 3.0 / 12.0), std::pow(2.0, 7.0 / 12.0)};
  struct Case {
    int mode;
    double tempoBpm;  // 0: the host gives no tempo, and the arpeggio keeps 120
    const double* chord;
  };
  for (const Case& c : {Case{8, 120.0, major}, Case{9, 120.0, minor}, Case{8, 90.0, major},
                        Case{9, 0.0, minor}}) {
    Instrument kv(c.tempoBpm);
    ASSERT_TRUE(kv.Loaded());
    kv.Mode(c.mode);
    kv.Note(0, 69, 100);  // the arpeggio's root plays as the standard mode: 880 Hz
    const double tempo = c.tempoBpm > 0.0 ? c.tempoBpm : 120.0;
    const auto step = static_cast<std::size_t>(60.0 / tempo * 0.0625 * kRate);
    const auto out = kv.Left(static_cast<std::int64_t>(9 * step));
    for (std::size_t n = 0; n < 8; ++n) {
      // Clear of the step boundary and its short glide.
      const double hz = SineHz(out, n * step + 64, (n + 1) * step - 16);
      EXPECT_NEAR(hz, 880.0 * c.chord[n % 3], 880.0 * 2e-3)
          << "mode " << c.mode << " tempo " << c.tempoBpm << " step " << n;
    }
  }
}

// ---- Level.

TEST(VoiceEngineHostTest, VelocityScalesTheVoiceTwiceAndItsAmountOnce) {
  // The envelope output carries velocity x amount, and the voice is scaled by velocity once more.
  const auto level = [](int velocity, double velocityAmount) {
    Instrument kv;
    EXPECT_TRUE(kv.Loaded());
    kv.Set(P::kBypassAllEffects, 1.0);
    kv.Set(P::kVolumeEnvelopeVelocity, velocityAmount);
    kv.Mode(3);  // 39.2 Hz: far below the oscillator filter, which velocity also opens
    kv.Note(0, 60, velocity);
    const auto out = kv.Left(Frames(0.8));
    return Rms(out, Frames(0.3), out.size());
  };
  const double full = level(127, 1.0);
  ASSERT_GT(full, 0.01);
  struct Case {
    int velocity;
    double velocityAmount;
    double ratio;
  };
  const double half = 64.0 / 127.0;
  for (const Case& c : {Case{64, 1.0, half * half}, Case{127, 0.5, 0.5},
                        Case{64, 0.5, 0.5 * half * half}, Case{100, 0.0, 0.0}}) {
    EXPECT_NEAR(level(c.velocity, c.velocityAmount) / full, c.ratio, 0.01 * c.ratio + 1e-12)
        << "velocity " << c.velocity << " amount " << c.velocityAmount;
  }
}

TEST(VoiceEngineHostTest, SubOscillatorIsASineAtTheBaseFrequencyTransposedOnce) {
  struct Case {
    int mode;
    int note;
    double transpose;  // parameter value; 0, 0.5, 1 give the ratios 0.5, 1, 2
    double hz;
  };
  for (const Case& c : {Case{1, 69, 0.5, 440.0}, Case{1, 69, 1.0, 880.0}, Case{0, 57, 0.0, 220.0},
                        Case{3, 60, 1.0, 78.4}}) {
    Instrument kv;
    ASSERT_TRUE(kv.Loaded());
    kv.Set(kOsc1OnOff, 0.0);
    kv.Set(P::kSubOscAmount, 0.5);
    kv.Set(P::kGlobalTranspose, c.transpose);
    kv.Mode(c.mode);
    kv.Note(0, c.note, 100);
    const auto out = kv.Left(Frames(1.0));
    EXPECT_NEAR(SineHz(out, Frames(0.2), out.size()), c.hz, c.hz * 5e-4)
        << "mode " << c.mode << " note " << c.note << " transpose " << c.transpose;
  }

  // Its level follows the amount, whose range runs to 1.259.
  const auto level = [](double amount) {
    Instrument kv;
    EXPECT_TRUE(kv.Loaded());
    kv.Set(P::kBypassAllEffects, 1.0);
    kv.Set(kOsc1OnOff, 0.0);
    kv.Set(P::kSubOscAmount, amount);
    kv.Note(0, 57, 100);
    const auto out = kv.Left(Frames(0.6));
    return Rms(out, Frames(0.2), out.size());
  };
  EXPECT_NEAR(level(1.0) / level(0.25), 4.0, 4.0 * 1e-3);
}

TEST(VoiceEngineHostTest, SubSoloLeavesOnlyTheSub) {
  // With the transpose ratio 2 the oscillator plays 4 x 220 Hz, the sub 2 x 220 Hz.
  const auto take = [](double solo) {
    Instrument kv;
    EXPECT_TRUE(kv.Loaded());
    kv.Set(P::kBypassAllEffects, 1.0);
    kv.Set(P::kSubOscAmount, 0.5);
    kv.Set(P::kSubOscSolo, solo);
    kv.Set(P::kGlobalTranspose, 1.0);
    kv.Mode(1);
    kv.Note(0, 57, 100);
    return kv.Left(Frames(0.6));
  };
  const auto both = take(0.0);
  const auto solo = take(1.0);
  const std::size_t from = Frames(0.2), count = 16384;
  const double oscillator = Magnitude(both, from, count, 880.0);
  const double sub = Magnitude(both, from, count, 440.0);
  ASSERT_GT(oscillator, 1e-3);
  ASSERT_GT(sub, 1e-3);
  EXPECT_LT(Magnitude(solo, from, count, 880.0), oscillator * 1e-3);
  EXPECT_NEAR(Magnitude(solo, from, count, 440.0), sub, sub * 1e-3);
}

TEST(VoiceEngineHostTest, ClickIsAChirpAfterOneMillisecondOrATransientFromTheFirstFrame) {
  const auto take = [](double click) {
    Instrument kv;
    EXPECT_TRUE(kv.Loaded());
    kv.Set(P::kBypassAllEffects, 1.0);
    kv.Set(kOsc1OnOff, 0.0);
    kv.Set(P::kSubOscClick, click);
    kv.Note(0, 60, 127);
    return kv.Left(Frames(0.4));
  };
  const std::size_t delay = Frames(0.001);  // the chirp starts after this
  const std::size_t chirpEnd = delay + Frames(0.2);

  // Chirp only, with weight 5 x amount. (A host's 0.2 arrives as a float a hair above 0.2, where
  // the first transient begins to mix in: stay below.)
  const auto low = take(0.05);
  const auto high = take(0.1);
  EXPECT_EQ(Peak(low, 0, delay + 1), 0.0);
  EXPECT_GT(Peak(low, delay + 1, chirpEnd), 1e-4);
  EXPECT_EQ(Peak(low, chirpEnd + 1, low.size()), 0.0);
  // The chirp grows as the square of the amount: weight and amount both scale it.
  double worst = 0.0;
  for (std::size_t i = 0; i < chirpEnd; ++i)
    worst = std::max(worst, std::fabs(high[i] - 4.0 * low[i]));
  EXPECT_LT(worst, Peak(high, 0, chirpEnd) * 1e-9);

  // The last transient sounds from the note's start, before any chirp.
  const auto full = take(1.0);
  EXPECT_GT(Peak(full, 0, delay), 1e-4);
}

TEST(VoiceEngineHostTest, NoteOffReleasesOverTheReleaseTime) {
  for (double release : {0.05, 0.5}) {  // of a 1 s time scale (duration 0.2 x 5)
    Instrument kv;
    ASSERT_TRUE(kv.Loaded());
    kv.Set(P::kVolumeEnvelopeRelease, release);
    kv.Set(P::kFilterEnvelopeRelease, release);  // the voice is free once both envelopes are
    kv.Set(P::kBypassAllEffects, 1.0);           // the chain's low-cut filters ring on after the voice stops
    kv.Mode(1);
    kv.Note(0, 57, 100);
    const auto held = kv.Left(Frames(1.5));
    const double heldPeak = Peak(held, Frames(1.4), held.size());
    ASSERT_GT(heldPeak, 0.01);
    kv.host.ClearSchedule();
    kv.Note(0, 57, 0);
    const std::size_t length = Frames(release);
    const auto tail = kv.Left(static_cast<std::int64_t>(length + Frames(0.2)));
    EXPECT_GT(Peak(tail, length * 3 / 10, length * 3 / 10 + 256), 0.3 * heldPeak) << release;
    // From the full level the release reaches 0 after its length, and the voice is free.
    EXPECT_EQ(Peak(tail, length + 2, tail.size()), 0.0) << release;
  }
}

// ---- Automation of a sounding note.

TEST(VoiceEngineHostTest, AutomationChangesASoundingNote) {
  const double kSkip = std::nan("");
  struct Case {
    int index;
    double value;
    double frequencyFactor;  // kSkip: not measured
    double levelFactor;      // kSkip: not measured
    double harmonicAfter;    // least share of the second harmonic afterwards; kSkip: none
  };
  const Case cases[] = {
      {kOsc1Pitch, 1.0, 2.0, kSkip, kSkip},
      {kOsc1Pitch, 0.0, 0.5, kSkip, kSkip},
      {kOsc1Tune, 1.0, kSemitone, kSkip, kSkip},
      {kOsc1Tune, 0.0, 1.0 / kSemitone, kSkip, kSkip},
      {P::kGlobalTranspose, 1.0, 4.0, kSkip, kSkip},  // the ratio reaches the oscillators twice
      {P::kGlobalTranspose, 0.0, 0.25, kSkip, kSkip},
      {P::kNoteTransposeMode, 1.0 / 9.0, 1.0, 1.0, kSkip},  // read at note on only: the sounding note stays
      {kOsc1Volume, 0.5, 1.0, 0.5, kSkip},
      {kOsc1OnOff, 0.0, kSkip, 0.0, kSkip},
      {kOsc1Waveform, 1.0 / 40.0, kSkip, kSkip, 0.2},  // sine to sawtooth
  };
  for (const Case& c : cases) {
    Instrument kv;
    ASSERT_TRUE(kv.Loaded());
    kv.Set(P::kBypassAllEffects, 1.0);  // the chain's low-cut filters ring on when the voice stops
    kv.Mode(0);
    kv.Note(0, 45, 100);  // 220 Hz
    const auto before = kv.Left(Frames(0.8));
    kv.Set(c.index, c.value);
    const auto after = kv.Left(Frames(0.8));
    const std::size_t b0 = Frames(0.2), a0 = Frames(0.1);
    const double hz = SineHz(before, b0, before.size());
    const double level = Rms(before, b0, before.size());
    ASSERT_NEAR(hz, 220.0, 0.2);
    ASSERT_GT(level, 0.01);
    const std::string what =
        "parameter " + std::to_string(c.index) + " = " + std::to_string(c.value);
    if (!std::isnan(c.frequencyFactor)) {
      const double want = 220.0 * c.frequencyFactor;
      EXPECT_NEAR(SineHz(after, a0, after.size()), want, want * 5e-4) << what;
    }
    if (!std::isnan(c.levelFactor)) {
      EXPECT_NEAR(Rms(after, a0, after.size()) / level, c.levelFactor,
                  0.01 * c.levelFactor + 1e-12)
          << what;
    }
    if (!std::isnan(c.harmonicAfter)) {
      const auto share = [](const std::vector<double>& x, std::size_t from) {
        return Magnitude(x, from, 16384, 440.0) / Magnitude(x, from, 16384, 220.0);
      };
      EXPECT_LT(share(before, b0), 0.01) << what;
      EXPECT_GT(share(after, a0), c.harmonicAfter) << what;
    }
  }
}

// ---- Parameters as the host sees them.

TEST(VoiceEngineHostTest, ParameterNamesLabelsAndDisplays) {
  VstHost host;  // the start-up program as it is, playing at 120 BPM
  ASSERT_TRUE(LoadInstrument(host));
  host.Start(kRate, kBlock);
  ASSERT_TRUE(host.ProcessFloat(kBlock));
  struct Texts {
    int index;
    const char* name;
    const char* label;
    const char* display;  // at the start value
  };
  const Texts rows[] = {
      {OscillatorParameter(0, Row::kOnOff), "Oscillator 1 On/Off", "", "1"},
      {OscillatorParameter(1, Row::kOnOff), "Oscillator 2 On/Off", "", "0"},
      {OscillatorParameter(0, Row::kWaveform), "Osc1 Waveform", "", "0.000"},
      {OscillatorParameter(0, Row::kLfoRate), "Osc1 LFO1 Freq.", "Hz", "0.100"},  // synced at 120 BPM
      {OscillatorParameter(1, Row::kFilterTypeLeft), "Osc2 Filter Type Left", "", "0.0"},
      {OscillatorParameter(1, Row::kLinkAllLfos), "Link All LFOs To LFO2", "", "0.000"},
      {OscillatorParameter(2, Row::kTune), "Osc3 Tune", "", "0.500"},
      {OscillatorParameter(2, Row::kPitch), "Osc3 Pitch", "", "0.500"},
      {OscillatorParameter(2, Row::kLfoTempoSync), "Osc3 LFO3 Tempo Sync", "", "0.6"},
      {OscillatorParameter(2, Row::kLfoToPan), "Osc3 LFO3 to Pan", "", "0.000"},
      {P::kVolumeEnvelopeAttack, "Volume Envelope Attack", "s", "0.000"},
      {P::kVolumeEnvelopeRelease, "Volume Envelope Release", "s", "0.005"},
      {P::kFilterEnvelopeSustain, "Filter Envelope Sustain", "%", "0.000"},
      {P::kFilterEnvelopeToDynamicShaper, "Filter Envelope To Dyn. Shaper", "", "0.000"},
      {P::kSubOscAmount, "Sub-Osc Amount", "", "0.000"},
      {P::kSubOscSolo, "Sub-Osc Solo", "", "0"},
      {P::kPitchEnvelopePower, "Pitch Power", "", "0.750"},
      {P::kGlobalTranspose, "Global transpose", "", "0.500"},
      {P::kNoteTransposeMode, "Note transpose mode", "", "0.4"},
      {P::kPitchBendRange, "Pitch-Bend Range", "", "0.166667"},
      {P::kPitchEnvelopeOnOff, "Pitch Envelope On/Off", "", "1"},
      {P::kFmCarrierAmount, "FM 1.00 carrier amount", "", "0.000"},
      {P::kDistortionUnitOnOff, "Distortion Unit On/Off", "", "1"},
      {P::kDistortionMode, "Distortion Mode", "", "0.500000"},
      {P::kFilterCutoffFrequency, "Filter Cutoff Frequency", "Hz", "1.000"},
      {P::kFilter1Type, "Filter 1 Type", "", "0.00"},
      {P::kFilter2Type, "Filter 2 Type", "", "0.000000"},
      {P::kRingModulationFrequency, "Ring Modulation Frequency", "Hz", "0.0"},
      {P::kPhaserRate, "Phaser Rate", "Hz", "0.500"},
      {P::kLimitOutput, "Limit output", "", "1"},
      {P::kNeverDeclared, "", "", "0"},
      {P::kOutputVolume, "Output Volume", "", "0.500"},
      {P::kFirstReserved, "Reserved_Param_00", "", "0.0"},
      {P::kLastReserved, "Reserved_Param_20", "", "0.0"},
  };
  for (const Texts& r : rows) {
    EXPECT_EQ(host.ParamName(r.index).text, r.name) << r.index;
    EXPECT_EQ(host.ParamLabel(r.index).text, r.label) << r.index;
    EXPECT_EQ(host.ParamDisplay(r.index).text, r.display) << r.index;
  }

  // Displays show the value itself, not the host's normalised one, with the step's precision.
  struct Shown {
    int index;
    double normalised;
    const char* display;
  };
  for (const Shown& s :
       {Shown{P::kSubOscAmount, 1.0, "1.259"}, Shown{P::kPitchBendRange, 3.0 / 7.0, "0.428571"},
        Shown{OscillatorParameter(0, Row::kOnOff), 0.5, "0"}, Shown{P::kNoteTransposeMode, 1.0, "1.0"},
        Shown{P::kFilter1Type, 0.5, "0.50"}, Shown{P::kVolumeEnvelopeAttack, 0.1234, "0.123"}}) {
    host.SetParameter(s.index, static_cast<float>(s.normalised));
    EXPECT_EQ(host.ParamDisplay(s.index).text, s.display) << s.index;
  }
}

TEST(VoiceEngineHostTest, TheHostSeesTheStartUpProgramsValues) {
  // The defaults are the start-up program's values ("Basic Bass Drum 1 (soft)").
  const double oscillator[P::kOscillatorRowCount] = {1.0, 0.0,       0.5, 0.5, 1.0, 0.0,  0.5,
                                                     0.5, 0.0,       1.0, 0.0, 0.0, 0.75, 0.0,
                                                     0.0, 5.0 / 9.0, 0.0, 0.0, 0.0, 0.0,  0.0};
  const double upper[] = {
      0.0, 0.25,      0.0,       0.005, 0.2, 1.0,  1.0,            // volume envelope
      0.0, 0.25,      0.0,       0.005, 0.2, 1.0,  1.0, 0.0, 0.0,  // filter envelope
      0.5,                                                         // envelope shape
      0.0, 0.0,       0.0,       0.0,   0.1,                       // sub-oscillator
      0.5, 4.0 / 9.0, 1.0 / 6.0,                                   // transpose, mode, bend range
      1.0, 0.2,       0.25,      0.75,  0.0,                       // pitch envelope
      0.0, 0.125,     0.0,                                         // unison, FM
      0.5, 0.5,       0.5,       0.5,                              // EQ
      1.0, 0.0,       0.0,       0.5,   1.0,                       // distortion
      0.0, 0.0,       0.0,       0.0,   0.0,                       // dynamic shaper
      1.0, 1.0,       0.0,                                         // crusher, rate, gate
      1.0, 0.0,       0.0,       1.0,   0.0, 0.0,  0.0, 1.0,       // filter unit
      0.0, 0.0,       0.0,       0.0,   0.0, 0.25, 0.5,            // modulation effects
      0.0, 0.0,       1.0,       0.5,                              // tempo delay
      0.0, 1.0,       0.5,       0.0,   1.0,                       // output
      0.0,                                                         // never declared
      0.5,                                                         // output volume
  };
  static_assert(sizeof upper / sizeof upper[0] == P::kLastNamed - P::kFirstAfterOscillators + 1);
  const auto expected = [&](int index) {
    if (P::IsOscillatorParameter(index)) {
      const auto row = P::OscillatorRowOf(index);
      // only oscillator 1 sounds
      return row == Row::kOnOff && P::OscillatorOf(index) > 0 ? 0.0 : oscillator[static_cast<int>(row)];
    }
    return index <= P::kLastNamed ? upper[index - P::kFirstAfterOscillators] : 0.0;
  };

  // Before the host opens the effect nothing has been applied: the values are the defaults.
  VstHost loaded;
  ASSERT_TRUE(LoadInstrument(loaded));
  for (int i = 0; i < P::kCount; ++i) {
    const double max = i == P::kSubOscAmount ? kSubAmountMax : 1.0;
    EXPECT_FLOAT_EQ(loaded.GetParameter(i), static_cast<float>(expected(i) / max)) << i;
  }
  EXPECT_EQ(loaded.ProgramName().text, "Basic Bass Drum 1 (soft");  // 23 characters shown

  // Opening applies every parameter. The host's tempo is known only from its first block: then
  // the three synced LFOs take their rate from it, one cycle a beat, and the host is told;
  // nothing else moves.
  VstHost opened;
  ASSERT_TRUE(LoadInstrument(opened));
  opened.SetTempo(120.0);
  opened.Open();
  for (int i = 0; i < P::kCount; ++i) {
    const double max = i == P::kSubOscAmount ? kSubAmountMax : 1.0;
    EXPECT_FLOAT_EQ(opened.GetParameter(i), static_cast<float>(expected(i) / max)) << i;
  }
  opened.SetSampleRate(kRate);
  opened.SetBlockSize(kBlock);
  opened.Resume();
  ASSERT_TRUE(opened.ProcessFloat(kBlock));
  for (int i = 0; i < P::kCount; ++i) {
    const bool synced = i == kLfo1Rate || i == kLfo2Rate || i == kLfo3Rate;
    const double max = i == P::kSubOscAmount ? kSubAmountMax : 1.0;
    const double want = synced ? 0.1 : expected(i) / max;
    EXPECT_FLOAT_EQ(opened.GetParameter(i), static_cast<float>(want)) << i;
  }
  const auto log = opened.EditLog();
  for (int rate : {kLfo1Rate, kLfo2Rate, kLfo3Rate})
    EXPECT_NE(std::find(log.begin(), log.end(), Automate(rate, 0.1)), log.end()) << rate;
}

// ---- LFO links and tempo sync.

TEST(VoiceEngineHostTest, LinkedLfoRatesAndLinkExclusivityReachTheHost) {
  Instrument kv;
  ASSERT_TRUE(kv.Loaded());
  for (int sync : {kLfo1Sync, kLfo2Sync, kLfo3Sync}) kv.Set(sync, 0.0);  // free rates
  for (int rate : {kLfo1Rate, kLfo2Rate, kLfo3Rate}) kv.Set(rate, 0.0);

  // A weak link (above 0, below 0.5) copies nothing.
  kv.Set(kLfo1Link, 0.4);
  kv.host.ClearEditLog();
  kv.Set(kLfo1Rate, 0.7);
  EXPECT_FLOAT_EQ(kv.host.GetParameter(kLfo2Rate), 0.0f);
  EXPECT_FLOAT_EQ(kv.host.GetParameter(kLfo3Rate), 0.0f);
  EXPECT_TRUE(kv.host.EditLog().empty());

  // Switching link 3 on switches the weak link 1 off, and the host hears of it.
  kv.host.ClearEditLog();
  kv.Set(kLfo3Link, 1.0);
  EXPECT_EQ(kv.host.GetParameter(kLfo1Link), 0.0f);
  EXPECT_EQ(kv.host.EditLog(), (std::vector<EditCall>{Automate(kLfo1Link, 0.0)}));

  // A rate change of the linked LFO sets the other two, lower index first.
  kv.host.ClearEditLog();
  kv.Set(kLfo3Rate, 0.3);
  EXPECT_FLOAT_EQ(kv.host.GetParameter(kLfo1Rate), 0.3f);
  EXPECT_FLOAT_EQ(kv.host.GetParameter(kLfo2Rate), 0.3f);
  EXPECT_EQ(kv.host.EditLog(),
            (std::vector<EditCall>{Automate(kLfo1Rate, 0.3), Automate(kLfo2Rate, 0.3)}));

  // Link 2 takes over: link 3 goes off; a rate change of the now unlinked LFO 3 stays its own.
  kv.Set(kLfo2Link, 1.0);
  EXPECT_EQ(kv.host.GetParameter(kLfo3Link), 0.0f);
  kv.host.ClearEditLog();
  kv.Set(kLfo3Rate, 0.9);
  EXPECT_FLOAT_EQ(kv.host.GetParameter(kLfo1Rate), 0.3f);
  EXPECT_TRUE(kv.host.EditLog().empty());
}

TEST(VoiceEngineHostTest, TempoSyncSetsTheRateFromTheHostTempo) {
  struct Case {
    double tempoBpm;
    double sync;  // step floor(9s + 0.5): cycles per beat 1/16, 1/8, ... 16
    double rate;  // normalised of 20 Hz, as the host reads it back
    bool sent;    // the host receives the rate as automation
  };
  constexpr double kFreeRate = 0.42;
  const Case cases[] = {
      {120.0, 5.0 / 9.0, 0.1, true},             // one cycle a beat: 2 Hz
      {90.0, 4.0 / 9.0, 90.0 * 0.5 / 60.0 / 20.0, true},
      {140.0, 1.0 / 9.0, 140.0 / 16.0 / 60.0 / 20.0, true},
      {120.0, 1.0, 1.0, true},                   // 32 Hz is capped at the 20 Hz range
      {120.0, 0.05, kFreeRate, false},           // step 0: the free rate stays
      {0.0, 5.0 / 9.0, kFreeRate, false},        // no host tempo: the free rate stays
  };
  for (const Case& c : cases) {
    Instrument kv(c.tempoBpm);
    ASSERT_TRUE(kv.Loaded());
    ASSERT_TRUE(kv.host.ProcessFloat(kBlock));  // the block that tells the tempo
    kv.Set(kLfo1Rate, kFreeRate);
    kv.host.ClearEditLog();
    kv.Set(kLfo1Sync, c.sync);
    EXPECT_NEAR(kv.host.GetParameter(kLfo1Rate), c.rate, 1e-6) << c.tempoBpm << " " << c.sync;
    const auto log = kv.host.EditLog();
    if (c.sent) {
      EXPECT_EQ(log, (std::vector<EditCall>{Automate(kLfo1Rate, c.rate)}))
          << c.tempoBpm << " " << c.sync;
    } else {
      EXPECT_TRUE(log.empty()) << c.tempoBpm << " " << c.sync;
    }
  }
}

TEST(VoiceEngineHostTest, SyncedRatesFollowATempoChangeWhileProcessing) {
  Instrument kv(120.0);
  ASSERT_TRUE(kv.Loaded());
  // Only LFO 1 follows the tempo; the link carries its rate on to the others.
  for (int index : {kLfo2Sync, kLfo3Sync, kLfo2Rate, kLfo3Rate}) kv.Set(index, 0.0);
  kv.Set(kLfo1Link, 1.0);
  kv.Set(kLfo1Sync, 5.0 / 9.0);
  kv.Left(4 * kBlock);
  EXPECT_FLOAT_EQ(kv.host.GetParameter(kLfo1Rate), 0.1f);
  EXPECT_FLOAT_EQ(kv.host.GetParameter(kLfo2Rate), 0.1f);  // through the link

  // The new tempo is taken up after the block that reported it: sync, then rate, then link copy.
  kv.host.ClearEditLog();
  kv.host.SetTempo(150.0);
  kv.Left(kBlock);
  const double rate = 150.0 / 60.0 / 20.0;
  EXPECT_FLOAT_EQ(kv.host.GetParameter(kLfo1Rate), static_cast<float>(rate));
  EXPECT_FLOAT_EQ(kv.host.GetParameter(kLfo2Rate), static_cast<float>(rate));
  EXPECT_FLOAT_EQ(kv.host.GetParameter(kLfo3Rate), static_cast<float>(rate));
  EXPECT_EQ(kv.host.EditLog(), (std::vector<EditCall>{Automate(kLfo1Rate, rate),
                                                      Automate(kLfo2Rate, rate),
                                                      Automate(kLfo3Rate, rate)}));

  // An unchanged tempo sends nothing; a host that stops giving its tempo leaves the rates.
  kv.host.ClearEditLog();
  kv.Left(4 * kBlock);
  kv.host.SetTempo(0.0);
  kv.Left(4 * kBlock);
  EXPECT_TRUE(kv.host.EditLog().empty());
  EXPECT_FLOAT_EQ(kv.host.GetParameter(kLfo1Rate), static_cast<float>(rate));
}

TEST(VoiceEngineHostTest, ASyncedLfoIsHeardAtTheHostTempo) {
  // LFO 1 on the volume of a steady note: the level swells once per LFO cycle.
  Instrument kv(120.0);
  ASSERT_TRUE(kv.Loaded());
  kv.Set(P::kBypassAllEffects, 1.0);
  kv.Set(kLfo1ToVolume, 1.0);
  kv.Set(kLfo1Sync, 5.0 / 9.0);  // one cycle a beat
  kv.Mode(1);
  kv.Note(0, 57, 100);
  kv.Left(Frames(0.3));

  // The level once per block, and the strongest swell rate in it.
  const auto swellHz = [&](double seconds) {
    const double blockRate = kRate / kBlock;
    std::vector<double> level;
    for (std::int64_t b = 0; b < Frames(seconds) / kBlock; ++b) {
      const auto block = kv.Left(kBlock);
      level.push_back(Rms(block, 0, block.size()));
    }
    double mean = 0.0;
    for (double v : level) mean += v / static_cast<double>(level.size());
    for (double& v : level) v -= mean;
    double best = 0.0, bestHz = 0.0;
    for (double hz = 0.5; hz <= 8.0; hz += 0.01) {
      const double m = Magnitude(level, 0, level.size(), hz, blockRate);
      if (m > best) best = m, bestHz = hz;
    }
    return bestHz;
  };
  EXPECT_NEAR(swellHz(4.0), 2.0, 0.05);
  kv.host.SetTempo(150.0);
  kv.Left(kBlock);
  EXPECT_NEAR(swellHz(4.0), 2.5, 0.05);
}
