#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "base/ParameterIds.h"
#include "tests/support/LaneSwitch.h"
#include "tests/unit/voice/VoiceRig.h"
#include "voice/ClickTransients.h"
#include "voice/OscillatorRun.h"

namespace P = ParameterIndex;
using Row = ParameterIndex::OscillatorRow;
using ProgramSlot::SlotOf;
using ProgramSlot::OscillatorSlot;

namespace {

using Quarnholt::Note;
using Slot = Quarnholt::Note::Slot;

constexpr double kSemitone = 1.0594630943592953;

// Both envelopes held at full level, so a note keeps a steady tone until its note off.
void HoldFull(VoiceRig& rig) {
  rig.values[SlotOf(P::kVolumeEnvelopeSustain)] = 1.0;
  rig.values[SlotOf(P::kFilterEnvelopeSustain)] = 1.0;
  rig.Apply();
}

double MaxDifference(const std::vector<double>& a, std::size_t aStart, const std::vector<double>& b,
                     std::size_t bStart, std::size_t n) {
  double d = 0.0;
  for (std::size_t i = 0; i < n; ++i) d = std::max(d, std::fabs(a[aStart + i] - b[bStart + i]));
  return d;
}

}  // namespace

TEST(Note, RenderedNoteSoundsAtItsFrequencyAndDecaysToFree) {
  struct Case {
    const char* what;
    double waveform;  // parameter value
    int mode;
    int note;
    double hz;
  };
  const Case cases[] = {
      {"sine, standard", 0.0, 0, 57, 440.0},       {"saw, standard", 1.0 / 40.0, 0, 45, 220.0},
      {"sine, octave down", 0.0, 1, 69, 440.0},    {"saw, octave up", 1.0 / 40.0, 2, 57, 880.0},
      {"sine, electronic kick", 0.0, 5, 90, 50.0}, {"saw, drum body", 1.0 / 40.0, 7, 20, 64.84},
  };
  for (const Case& c : cases) {
    VoiceRig rig;
    rig.values[OscillatorSlot(0, Row::kWaveform)] = c.waveform;
    rig.values[Slot::kNoteMode] = c.mode / 9.0;
    HoldFull(rig);
    rig.NoteOn(0, c.note);
    rig.Run(0.6);
    const std::size_t start = 8820;  // after 0.2 s
    EXPECT_GT(PeakAbs(rig.left, start), 0.3) << c.what;
    EXPECT_NEAR(PeakFrequency(rig.left, start, 16384, 44100.0, 0.6 * c.hz, 2.4 * c.hz), c.hz, 1.5)
        << c.what;
    // Oscillator 1 is centred: both channels alike.
    EXPECT_LT(MaxDifference(rig.left, start, rig.right, start, 1000), 1e-12) << c.what;

    rig.NoteOff(0, c.note);
    rig.ClearRecordings();
    rig.Run(0.3);
    EXPECT_EQ(rig.voices->SoundingVoiceCount(), 0) << c.what;
    EXPECT_EQ(PeakAbs(rig.left, rig.left.size() - 1000), 0.0) << c.what;
  }
}

TEST(Note, NoteModesGiveTheirBaseFrequencies) {
  struct Case {
    int mode;
    int note;
    double hz;
    const char* name;
  };
  const Case cases[] = {
      {0, 69, 880.0, "Standard MIDI"},    {1, 69, 440.0, "Octave Down"},
      {2, 69, 1760.0, "Octave Up"},       {0, 57, 440.0, "Standard MIDI"},
      {3, 20, 39.2, "Low Kick 39.2Hz"},   {3, 100, 39.2, "Low Kick 39.2Hz"},
      {4, 60, 44.0, "Mid Kick 44.0Hz"},   {5, 60, 50.0, "Electronic Kick 50.0Hz"},
      {6, 60, 56.0, "High Kick 56.0Hz"},  {7, 60, 64.84, "Drum Body 64.8Hz"},
      {8, 69, 880.0, "Arp. Dur Up 1/16"}, {9, 69, 880.0, "Arp. Moll Up 1/16"},
  };
  for (const Case& c : cases) {
    VoiceRig rig;
    rig.values[Slot::kNoteMode] = c.mode / 9.0;
    rig.NoteOn(0, c.note);
    rig.Block(1);
    const Note& v = rig.voices->Voice(0);
    EXPECT_EQ(v.NoteMode(), c.mode);
    EXPECT_NEAR(v.BaseFrequency(), c.hz, 1e-9) << c.mode << " " << c.note;
    EXPECT_NEAR(v.Blep(1, 0).Increment(), c.hz / 44100.0, 1e-12) << c.mode << " " << c.note;
    EXPECT_EQ(NoteModeName(c.mode), c.name);
  }
  EXPECT_EQ(NoteModeName(10), "Standard MIDI");
  EXPECT_EQ(Note::NoteModeFromValue(1.3), 0);
  EXPECT_EQ(Note::NoteModeFromValue(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(Note::NoteModeFromValue(4.0 / 9.0), 4);
}

TEST(Note, GlobalTransposeEntersTheOscillatorsTwiceAndTheSubOnce) {
  VoiceRig rig;
  rig.values[ProgramSlot::kTransposeRatio] = 2.0;
  rig.NoteOn(0, 69);
  rig.Block(2);
  const Note& v = rig.voices->Voice(0);
  EXPECT_NEAR(v.TransposedFrequency(), 1760.0, 1e-9);
  EXPECT_NEAR(v.Blep(1, 0).Increment(), 4.0 * 880.0 / 44100.0, 1e-12);
  const double before = v.SubPhase();
  rig.Block(1);
  EXPECT_NEAR(v.SubPhase() - before, 2.0 * 880.0 / 44100.0, 1e-12);
}

TEST(Note, UnisonCopies) {
  auto render = [](double unisonValue, double detune) {
    auto rig = std::make_unique<VoiceRig>();
    rig->values[SlotOf(P::kUnisonVoices)] = unisonValue;
    rig->values[SlotOf(P::kUnisonDetune)] = detune;
    rig->values[OscillatorSlot(0, Row::kStartPhase)] = 0.7;  // a start phase away from 0
    HoldFull(*rig);
    rig->NoteOn(0, 57);
    rig->Run(0.6);
    return rig;
  };
  // Two copies without detune are one copy.
  auto one = render(0.0, 0.0);
  auto two = render(1.0, 0.0);
  EXPECT_EQ(two->voices->Voice(0).UnisonCopies(), 2);
  EXPECT_EQ(MaxDifference(one->left, 0, two->left, 0, one->left.size()), 0.0);

  // Detune 1 puts copy B one semitone below copy A: two lines of equal strength.
  auto detuned = render(1.0, 1.0);
  const Note& v = detuned->voices->Voice(0);
  EXPECT_NEAR(v.Blep(1, 0).Increment() / v.Blep(1, 1).Increment(), kSemitone, 1e-12);
  const double below = 440.0 / kSemitone;
  const double a = PowerAt(detuned->left, 8820, 16384, 44100.0, 440.0);
  const double b = PowerAt(detuned->left, 8820, 16384, 44100.0, below);
  EXPECT_NEAR(b / a, 1.0, 0.1);
  EXPECT_LT(PowerAt(one->left, 8820, 16384, 44100.0, below), 1e-4 * a);
}

TEST(Note, VelocityScalesTheVoiceTwiceAndItsEnvelopeOnce) {
  auto render = [](int velocity) {
    auto rig = std::make_unique<VoiceRig>();
    rig->values[OscillatorSlot(0, Row::kWaveform)] = 1.0 / 40.0;
    // The filter envelope follows velocity too and would move the cutoff: take it out, and
    // listen through the right-hand high-pass at its lowest cutoff.
    rig->values[SlotOf(P::kFilterEnvelopeVelocity)] = 0.0;
    rig->values[OscillatorSlot(0, Row::kFilterBalance)] = 1.0;
    rig->NoteOn(0, 45, velocity);
    rig->Run(0.3);
    return rig;
  };
  auto loud = render(127);
  auto soft = render(64);
  const double k = 64.0 / 127.0;
  double worst = 0.0;
  for (std::size_t i = 0; i < loud->left.size(); ++i) {
    worst = std::max(worst, std::fabs(soft->left[i] - k * k * loud->left[i]));
    worst = std::max(worst, std::fabs(soft->volumeSum[i] - k * loud->volumeSum[i]));
  }
  EXPECT_GT(PeakAbs(loud->left), 0.1);
  EXPECT_LT(worst, 1e-12);
}

// A note sounds the same wherever it falls in the host's block: its envelopes and its declick
// start at the note's own frame.
TEST(Note, NoteOffsetInItsFirstBlockOnlyDelaysTheSound) {
  auto render = [](int offset) {
    auto rig = std::make_unique<VoiceRig>(128);
    rig->values[OscillatorSlot(0, Row::kWaveform)] = 1.0 / 40.0;  // saw
    rig->values[OscillatorSlot(0, Row::kStartPhase)] = 0.75;        // start phase: declicked
    rig->values[OscillatorSlot(1, Row::kOnOff)] = 1.0;        // oscillator 2 on: quad pulse, panned left
    rig->values[OscillatorSlot(1, Row::kWaveform)] = 3.0 / 40.0;
    rig->values[OscillatorSlot(1, Row::kPan)] = 0.2;
    rig->values[SlotOf(P::kUnisonVoices)] = 1.0;  // two detuned copies
    rig->values[SlotOf(P::kUnisonDetune)] = 0.3;
    rig->values[Slot::kSubAmount] = 0.5;
    rig->values[Slot::kSubClick] = 0.5;
    rig->values[OscillatorSlot(0, Row::kLfoRate)] = 0.3;  // LFO 1 at 6 Hz on volume and filter
    rig->values[OscillatorSlot(0, Row::kLfoToVolume)] = 0.5;
    rig->values[OscillatorSlot(0, Row::kLfoToFilter)] = 0.5;
    rig->Apply();
    rig->NoteOn(offset, 40);
    rig->Run(0.4);
    return rig;
  };
  auto early = render(0);
  auto late = render(37);
  EXPECT_EQ(PeakAbs(late->left, 0, 37), 0.0);
  EXPECT_EQ(PeakAbs(late->volumeSum, 0, 37), 0.0);
  const std::size_t n = early->left.size() - 37;
  EXPECT_GT(PeakAbs(early->left), 0.1);
  EXPECT_LT(MaxDifference(early->left, 0, late->left, 37, n), 1e-12);
  EXPECT_LT(MaxDifference(early->right, 0, late->right, 37, n), 1e-12);
  EXPECT_LT(MaxDifference(early->sub, 0, late->sub, 37, n), 1e-12);
  EXPECT_LT(MaxDifference(early->volumeSum, 0, late->volumeSum, 37, n), 1e-12);
  EXPECT_LT(MaxDifference(early->filterSum, 0, late->filterSum, 37, n), 1e-12);

  // The ramp counts the note's own frames: 8 frames rendered in the first block, 8 steps taken.
  VoiceRig rig(128);
  rig.NoteOn(120, 40);
  rig.Block(128);
  EXPECT_EQ(rig.voices->Voice(0).DeclickStep(), 8u);
  const double* ramp = Note::DeclickRamp();
  for (int k = 0; k < Note::kDeclickSteps; ++k) EXPECT_DOUBLE_EQ(ramp[k], k * (31.0 - k) / 240.0);
  EXPECT_EQ(ramp[0], 0.0);
  EXPECT_EQ(ramp[Note::kDeclickSteps - 1], 1.0);
}

TEST(Note, WaveformNumbersAreClampedAndStartPhasesStayBelowOne) {
  struct Case {
    double value;
    int waveform;
    bool polyBlep;
    int noise;
  };
  const Case cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), 0, true, Note::kNoiseNone},
      {-0.3, 0, true, Note::kNoiseNone},
      {5.0 / 40.0, 5, true, Note::kNoiseNone},
      {8.0 / 40.0, 8, false, Note::kNoiseWhite},
      {9.0 / 40.0, 9, false, Note::kNoisePink},
      {1.0, 40, false, Note::kNoiseNone},
      {7.5, 40, false, Note::kNoiseNone},
      {std::numeric_limits<double>::infinity(), 40, false, Note::kNoiseNone},
  };
  auto rig = std::make_unique<VoiceRig>();
  rig->waveforms.GenerateBaseTables();
  rig->waveforms.BuildWaveTableSets();
  Note& v = rig->voices->Voice(0);
  for (const Case& c : cases) {
    v.SetOscillatorWaveform(2, c.value);
    EXPECT_EQ(v.Waveform(2), c.waveform) << c.value;
    EXPECT_EQ(v.UsesPolyBlep(2), c.polyBlep) << c.value;
    EXPECT_EQ(v.NoiseMode(2), c.noise) << c.value;
  }
  EXPECT_EQ(v.Table(2, 0).WaveTables(), &rig->waveforms.Set(40));
  EXPECT_EQ(v.Table(2, 1).WaveTables(), &rig->waveforms.Set(40));

  const double justBelowCentre = std::nextafter(0.5, 0.0);
  EXPECT_EQ(Note::StartPhaseFor(0.5), 0.0);
  EXPECT_EQ(Note::StartPhaseFor(justBelowCentre), 0.0);
  EXPECT_EQ(Note::StartPhaseFor(0.25), 0.75);
  EXPECT_EQ(Note::StartPhaseFor(1.0), 0.5);
  EXPECT_EQ(Note::StartPhaseFor(std::numeric_limits<double>::quiet_NaN()), 0.0);

  // A wavetable note started there reads inside its table and sounds.
  rig->values[OscillatorSlot(0, Row::kWaveform)] = 6.0 / 40.0;  // "Trapez"
  rig->values[OscillatorSlot(0, Row::kStartPhase)] = justBelowCentre;
  HoldFull(*rig);
  rig->NoteOn(0, 57);
  rig->Block(1);
  EXPECT_LT(v.Table(1, 0).Phase(), 1.0);
  rig->Run(0.2);
  EXPECT_GT(PeakAbs(rig->left), 0.3);
  for (double x : rig->left) ASSERT_TRUE(std::isfinite(x));
}

TEST(Note, ALayerThatIsNotGeneratedHoldsSilence) {
  VoiceRig rig;
  rig.values[OscillatorSlot(0, Row::kWaveform)] = 1.0 / 40.0;
  rig.values[Slot::kSubAmount] = 0.8;
  rig.values[Slot::kSubClick] = 0.5;
  HoldFull(rig);
  rig.NoteOn(0, 45);
  rig.Run(0.02);  // the first transients still sound
  const Note& v = rig.voices->Voice(0);
  const auto layerPeak = [&](int layer) {
    double p = 0.0;
    for (int i = 0; i < v.BlockSize(); ++i) p = std::max(p, std::fabs(v.Layer(layer)[i]));
    return p;
  };
  ASSERT_GT(layerPeak(0), 0.5);
  ASSERT_GT(layerPeak(Note::kSubLayer), 0.5);
  ASSERT_GT(layerPeak(Note::kClickLayer), 0.0);

  // Volume 0 and switched off: no generated sample, so nothing old is played again.
  rig.values[OscillatorSlot(0, Row::kVolume)] = 0.0;
  rig.values[Slot::kSubAmount] = 0.0;
  rig.values[Slot::kSubClick] = 0.0;
  rig.Block(128);
  EXPECT_EQ(layerPeak(0), 0.0);
  EXPECT_EQ(layerPeak(Note::kSubLayer), 0.0);
  EXPECT_EQ(layerPeak(Note::kClickLayer), 0.0);
  EXPECT_EQ(PeakAbs(rig.sub, rig.sub.size() - 128), 0.0);
  rig.values[OscillatorSlot(0, Row::kVolume)] = 1.0;
  rig.values[OscillatorSlot(0, Row::kOnOff)] = 0.0;
  rig.Block(128);
  EXPECT_EQ(layerPeak(0), 0.0);
  // With the only oscillator off and no sub or click, the voice is silent.
  rig.Block(128);
  EXPECT_EQ(PeakAbs(rig.left, rig.left.size() - 128), 0.0);
}

TEST(Note, ArpeggioStepsAtTheHostTempoOr120WithoutOne) {
  EXPECT_EQ(Note::ArpStepSamples(120.0, 44100.0), 1378u);
  EXPECT_EQ(Note::ArpStepSamples(0.0, 44100.0), 1378u);
  EXPECT_EQ(Note::ArpStepSamples(-3.0, 44100.0), 1378u);
  EXPECT_EQ(Note::ArpStepSamples(std::numeric_limits<double>::quiet_NaN(), 44100.0), 1378u);
  EXPECT_EQ(Note::ArpStepSamples(60.0, 48000.0), 3000u);
  EXPECT_EQ(Note::ArpStepSamples(1e9, 44100.0), 1u);

  struct Case {
    int mode;
    double tempo;
    double second;  // ratio of the second step
  };
  for (const Case& c :
       {Case{8, 0.0, std::pow(2.0, 4.0 / 12.0)}, Case{9, 120.0, std::pow(2.0, 3.0 / 12.0)}}) {
    VoiceManager voices;
    ProgramValues values;
    Quarnholt::WaveformProvider waveforms;
    double tempo = c.tempo;
    Quarnholt::VoiceContext context;
    context.values = &values;
    context.waveforms = &waveforms;
    context.plugin = reinterpret_cast<KromVelto*>(&tempo);
    context.hostTempo = [](KromVelto* p) { return *reinterpret_cast<double*>(p); };
    voices.SetPlugin(context);
    values[Slot::kNoteMode] = c.mode / 9.0;
    voices.OnNoteOn(69, 100, 0);
    const Note& v = voices.Voice(0);
    EXPECT_EQ(v.ArpStepLength(), 1378u);
    const double base = 880.0 / 44100.0;
    const struct {
      int frame;
      double ratio;
    } checks[] = {{700, 1.0},
                  {2000, c.second},
                  {3400, std::pow(2.0, 7.0 / 12.0)},
                  {4800, 1.0},
                  {6200, c.second}};
    int frame = 0;
    for (const auto& check : checks) {
      while (frame < check.frame) {
        voices.Tick();
        ++frame;
      }
      EXPECT_NEAR(v.Blep(1, 0).Increment() / base, check.ratio, 1e-9) << c.mode << " @" << frame;
    }
  }
}

TEST(Note, HeldAtSustainZeroIsSilentUntilReleasedAndThenFree) {
  VoiceRig rig;
  rig.values[OscillatorSlot(0, Row::kWaveform)] = 1.0 / 40.0;
  rig.values[SlotOf(P::kVolumeEnvelopeDecay)] = 0.05;  // 50 ms decay to sustain 0
  rig.values[SlotOf(P::kVolumeEnvelopeSustain)] = 0.0;
  rig.values[SlotOf(P::kFilterEnvelopeSustain)] = 0.0;
  rig.Apply();
  rig.NoteOn(0, 45);
  rig.Run(0.5);
  EXPECT_GT(PeakAbs(rig.left, 0, 4410), 0.1);
  EXPECT_EQ(PeakAbs(rig.left, rig.left.size() - 4410), 0.0);
  EXPECT_EQ(rig.voices->SoundingVoiceCount(), 1);
  rig.NoteOff(0, 45);
  rig.Run(0.1);
  EXPECT_EQ(rig.voices->SoundingVoiceCount(), 0);
}

// The scope shows an LFO only where it can be heard: its oscillator on and one of its four
// amounts (volume, tune, filter, pan) not 0.
TEST(Note, ScopeFeedCarriesTheLfosThatModulateSomething) {
  struct Case {
    const char* what;
    int amountSlot;  // of oscillator 1, or -1 for none
    bool shown;
  };
  for (const Case& c : {Case{"to volume", Slot::kLfoToVolume, true},
                        Case{"to tune", Slot::kLfoToTune, true},
                        Case{"to filter", Slot::kLfoToFilter, true},
                        Case{"to pan", Slot::kLfoToPan, true}, Case{"no amount", -1, false}}) {
    SCOPED_TRACE(c.what);
    VoiceRig rig;
    rig.values[OscillatorSlot(0, Row::kLfoRate)] = 0.05;  // LFO 1 at 1 Hz
    rig.values[OscillatorSlot(1, Row::kLfoRate)] = 0.05;  // LFO 2 runs too, with an amount, but oscillator 2 is off
    rig.values[21 + Slot::kLfoToPan] = 0.5;
    if (c.amountSlot >= 0) rig.values[c.amountSlot] = 0.01;
    rig.Apply();
    rig.NoteOn(0, 45);
    rig.Run(0.3);
    // The LFO starts at phase 0 with the note: sin(2 pi t).
    for (std::size_t i : {std::size_t{1000}, std::size_t{5000}, std::size_t{12000}}) {
      const double expected = c.shown ? std::sin(2.0 * std::numbers::pi * i / 44100.0) : 0.0;
      EXPECT_NEAR(rig.lfo1[i], expected, 1e-9) << i;
    }
    EXPECT_EQ(PeakAbs(rig.lfo2), 0.0);
  }
}

// An LFO with no amounts still runs: an amount set later picks it up where it would have been,
// so the voice then sounds as if the amount had been there all along.
TEST(Note, AnLfoWithoutAmountsKeepsItsPhase) {
  auto makeRig = [](double panAmount) {
    auto rig = std::make_unique<VoiceRig>();
    rig->values[OscillatorSlot(0, Row::kWaveform)] = 1.0 / 40.0;  // sawtooth
    rig->values[OscillatorSlot(0, Row::kLfoRate)] = 0.3;        // 6 Hz
    rig->values[Slot::kLfoToPan] = panAmount;
    HoldFull(*rig);
    rig->NoteOn(0, 45);
    return rig;
  };
  auto always = makeRig(0.6);
  auto later = makeRig(0.0);
  always->Run(0.35);
  later->Run(0.35);
  EXPECT_EQ(PeakAbs(later->lfo1), 0.0);
  EXPECT_GT(PeakAbs(always->lfo1), 0.99);
  EXPECT_NEAR(later->voices->Voice(0).Lfo(1).Phase(), always->voices->Voice(0).Lfo(1).Phase(),
              1e-12);

  later->values[Slot::kLfoToPan] = 0.6;
  always->ClearRecordings();
  later->ClearRecordings();
  always->Run(0.2);
  later->Run(0.2);
  EXPECT_LT(MaxDifference(always->lfo1, 0, later->lfo1, 0, always->lfo1.size()), 1e-9);
  // Once the pan smoother has caught up, left and right match as well.
  const std::size_t settled = 3000;
  const std::size_t n = always->left.size() - settled;
  EXPECT_LT(MaxDifference(always->left, settled, later->left, settled, n), 1e-9);
  EXPECT_LT(MaxDifference(always->right, settled, later->right, settled, n), 1e-9);
  EXPECT_GT(MaxDifference(always->left, 0, later->left, 0, 200), 1e-4)
      << "the pans differ at first, or the test shows nothing";
}

TEST(Note, SaturationArctangentMatchesTheLibrary) {
  double worst = 0.0;
  for (double x = -60.0; x <= 60.0; x += 0.000731) {
    worst = std::max(worst, std::fabs(Note::Arctangent(x) - std::atan(x)));
  }
  // Either side of the reduction bounds, tan(pi/8) and tan(3pi/8), and far out.
  for (double x : {0.41421356237309503, 2.414213562373095, 1.0, 1e-300, 1e300}) {
    for (double y : {std::nextafter(x, 0.0), x, std::nextafter(x, 1e308), -x}) {
      worst = std::max(worst, std::fabs(Note::Arctangent(y) - std::atan(y)));
    }
  }
  EXPECT_LT(worst, 1e-10);
  EXPECT_EQ(Note::Arctangent(0.0), 0.0);
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_DOUBLE_EQ(Note::Arctangent(inf), std::numbers::pi / 2.0);
  EXPECT_DOUBLE_EQ(Note::Arctangent(-inf), -std::numbers::pi / 2.0);
  EXPECT_TRUE(std::isnan(Note::Arctangent(std::numeric_limits<double>::quiet_NaN())));
}

TEST(Note, ArctangentRunGivesBitwiseArctangentsNumbers) {
  const double inf = std::numeric_limits<double>::infinity();
  // Both sides of the reduction's bounds, signed zeros, huge, tiny, infinite and NaN values, and
  // an odd count so the last value goes alone.
  std::vector<double> x = {0.0, -0.0, 0.41421356237309503, -0.41421356237309503, 0.4142135623730951,
                           2.414213562373095, -2.4142135623730954, 1.0, -1.0, 1e-300, -3e300,
                           inf, -inf, std::numeric_limits<double>::quiet_NaN(),
                           -std::numeric_limits<double>::quiet_NaN()};
  for (int i = 0; i < 40; ++i) x.push_back(std::sin(0.7 * i) * std::pow(1.6, i % 13 - 6));
  x.push_back(0.3);
  // In either lane width, and over counts that leave one to three values after the last lanes.
  for (bool plain : {false, true}) {
    const test_support::LaneSwitch laneSwitch(plain);
    for (std::size_t count = x.size() - 3; count <= x.size(); ++count) {
      std::vector<double> out(count);
      Note::ArctangentRun(x.data(), out.data(), static_cast<int>(count));
      for (std::size_t i = 0; i < count; ++i) {
        const double expected = Note::Arctangent(x[i]);
        EXPECT_EQ(std::memcmp(&expected, &out[i], sizeof expected), 0)
            << "x = " << x[i] << ", plain lanes " << plain << ", count " << count;
      }
    }
  }
}

TEST(Note, SampleRateChangeKeepsASoundingNotesPitch) {
  VoiceRig rig;
  rig.NoteOn(0, 69);
  rig.Block(4);
  Note& v = rig.voices->Voice(0);
  rig.voices->SetSampleRate(48000.0);
  EXPECT_NEAR(v.Blep(1, 0).Increment(), 880.0 / 48000.0, 1e-12);
  EXPECT_NEAR(v.Table(1, 0).Increment(), 880.0 / 48000.0, 1e-12);
  EXPECT_EQ(v.ChirpStartDelaySamples(), 48.0);
  EXPECT_EQ(v.ChirpLengthSamples(), 9600.0);
  const double before = v.SubPhase();
  v.UpdatePitch(1.0);
  EXPECT_NEAR(v.SubPhase() - before, 880.0 / 48000.0, 1e-12);
}

TEST(Note, ClickTransientsFitTheirTablesAndTheChirpAloneSoundsAtLowAmounts) {
  const int lengths[Quarnholt::kClickTransientCount] = {1460, 1953, 4174, 5030};
  for (int k = 0; k < Quarnholt::kClickTransientCount; ++k) {
    int length = 0;
    const double* t = Quarnholt::ClickTransient(k, &length);
    EXPECT_EQ(length, lengths[k]);
    double peak = 0.0;
    for (int i = 0; i < length; ++i) peak = std::max(peak, std::fabs(t[i]));
    EXPECT_LE(peak, 1.0);
    EXPECT_GT(peak, 0.5);
    EXPECT_LT(std::fabs(t[length - 1]), 1e-3) << k;  // tapered: no step where the table ends
  }
  int length = 0;
  const double* last = Quarnholt::ClickTransient(3, &length);
  double peak = 0.0;
  for (int i = 0; i < length; ++i) peak = std::max(peak, std::fabs(last[i]));
  EXPECT_DOUBLE_EQ(peak, 1.0);
  // The first samples of the brightest transient and of the body click.
  const std::pair<int, std::vector<double>> starts[] = {{0, {-0.00678, 0.04291, 0.0488}},
                                                        {3, {0.0, -0.01732, -0.03742}}};
  for (const auto& [k, values] : starts) {
    const double* t = Quarnholt::ClickTransient(k, nullptr);
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(t[i], values[i]) << k << " " << i;
    // and the shape takes over without a step larger than its own steps
    double largestStep = 0.0;
    for (int i = 1; i < 200; ++i) largestStep = std::max(largestStep, std::fabs(t[i] - t[i - 1]));
    EXPECT_LT(std::fabs(t[3] - t[2]), largestStep) << k;
  }

  // "Sub-Osc Click" at 0.1 is the chirp alone, 0.05 of it; nothing sounds before its 1 ms delay.
  VoiceRig rig;
  rig.values[OscillatorSlot(0, Row::kOnOff)] = 0.0;  // no oscillator: only the click
  rig.values[Slot::kSubClick] = 0.1;
  HoldFull(rig);
  rig.NoteOn(0, 45);
  rig.Run(0.3);
  EXPECT_EQ(PeakAbs(rig.left, 0, 45), 0.0);
  EXPECT_GT(PeakAbs(rig.left), 0.001);
  EXPECT_LE(PeakAbs(rig.left), 0.05);
}

TEST(Note, FinishedPiecesGiveTheSameBitsInEitherLaneWidth) {
  // The voice's mix of its oscillators and its sums, in four-double and in two-double lanes:
  // oscillator 1's pan and volume move (its LFO), oscillator 2's pan holds on the left, 3's on the
  // right while its filter balance glides; declicks at both note-ons; sub and click layers; blocks
  // of every length modulo four. Oscillator 2 saturates (held, then gliding to another amount),
  // 3 glides out of saturation.
  std::vector<double> recorded[2][5];
  for (int width = 0; width < 2; ++width) {
    const test_support::LaneSwitch laneSwitch(width == 1);
    VoiceRig rig(512);
    for (int k = 0; k < 3; ++k) {
      double* o = rig.values.slots + k * Slot::kOscillatorStride;
      o[Slot::kOnOff] = 1.0;
      o[Slot::kWaveform] = (1 + 2 * k) / 40.0;
      o[Slot::kVolume] = 0.5 + 0.1 * k;
      o[Slot::kPan] = k == 1 ? 0.2 : 0.9;
      o[Slot::kFilterBalance] = 0.3;
      o[Slot::kFilterCutoff] = 0.7;
      o[Slot::kSaturation] = k == 0 ? 0.0 : 0.6;
    }
    rig.values[OscillatorSlot(0, Row::kLfoRate)] = 0.6;  // oscillator 1's LFO rate
    rig.values[Slot::kLfoToVolume] = 0.4;
    rig.values[Slot::kLfoToPan] = 0.7;
    rig.values[Slot::kSubAmount] = 0.5;
    rig.values[Slot::kSubClick] = 0.6;
    HoldFull(rig);
    rig.NoteOn(5, 48, 110);
    int block = 0;
    for (const int frames : {509, 512, 131, 6, 1, 258}) {
      if (block == 2) {
        rig.values[2 * Slot::kOscillatorStride + Slot::kFilterBalance] = 0.8;
        rig.values[Slot::kOscillatorStride + Slot::kSaturation] = 0.25;
        rig.values[2 * Slot::kOscillatorStride + Slot::kSaturation] = 0.0;
        rig.NoteOn(3, 55, 90);
      }
      rig.Block(frames);
      ++block;
    }
    const std::vector<double>* parts[5] = {&rig.left, &rig.right, &rig.sub, &rig.volumeSum,
                                           &rig.filterSum};
    for (int i = 0; i < 5; ++i) recorded[width][i] = *parts[i];
  }
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(recorded[0][i].size(), recorded[1][i].size());
    double peak = 0.0;
    for (std::size_t f = 0; f < recorded[0][i].size(); ++f) {
      peak = std::max(peak, std::fabs(recorded[1][i][f]));
      ASSERT_EQ(std::memcmp(&recorded[0][i][f], &recorded[1][i][f], sizeof(double)), 0)
          << "recording " << i << " frame " << f;
    }
    EXPECT_GT(peak, 0.0) << "recording " << i;
  }
}
