// The voices' stretch-of-frames oscillator path (Note::TickFrames: pitch pass, phase chains,
// values in SIMD lanes) against the frame-by-frame path (Note::Tick), bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/ParameterIds.h"
#include "tests/support/LaneSwitch.h"
#include "tests/unit/voice/VoiceRig.h"
#include "voice/OscillatorRun.h"
#include "voice/PolyBLEP.h"

namespace P = ParameterIndex;
using Row = ParameterIndex::OscillatorRow;
using ProgramSlot::SlotOf;
using ProgramSlot::OscillatorSlot;

namespace {

using Quarnholt::Note;
using Slot = Quarnholt::Note::Slot;

constexpr int kBlock = 512;

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Setting {
  const char* what;
  int waveform[3];  // waveform numbers of oscillators 1-3; -1 leaves the oscillator off
  int copies;
  int note;
  double noteMode;     // parameter value
  double fmDepth;
  double pitchAmount;  // pitch envelope rise; < 0 bypasses the envelope
  double bendSwing;    // per-frame bend ratios swing by this much around 1
  double subAmount;
  double click;
  double lfoToTune;    // oscillator 1
  double transpose = 1.0;  // the global transpose ratio
};

// Voice 0 ticks frame by frame, voice 1 through stretches of uneven lengths; both render.
void ExpectSameAsFrameByFrame(const Setting& s) {
  SCOPED_TRACE(s.what);
  VoiceRig rig(kBlock);
  for (int k = 0; k < 3; ++k) {
    double* o = rig.values.slots + k * Slot::kOscillatorStride;
    o[Slot::kOnOff] = s.waveform[k] >= 0 ? 1.0 : 0.0;
    o[Slot::kVolume] = 0.6;
    o[Slot::kStartPhase] = 0.13 + 0.29 * k;
    o[Slot::kWaveform] = s.waveform[k] >= 0 ? s.waveform[k] / 40.0 : 0.0;
    o[Slot::kFilterCutoff] = 0.8;
  }
  rig.values[Slot::kLfoToTune] = s.lfoToTune;
  rig.values[OscillatorSlot(0, Row::kLfoRate)] = 0.3;  // oscillator 1's LFO rate
  rig.values[SlotOf(P::kVolumeEnvelopeSustain)] = 1.0;  // both envelopes hold at full level
  rig.values[SlotOf(P::kFilterEnvelopeSustain)] = 1.0;
  rig.values[SlotOf(P::kUnisonVoices)] = s.copies - 1.0;
  rig.values[SlotOf(P::kUnisonDetune)] = 0.37;  // unison detune
  rig.values[SlotOf(P::kFmCarrierAmount)] = s.fmDepth;
  rig.values[Slot::kSubAmount] = s.subAmount;
  rig.values[Slot::kSubToFm] = 1.0;
  rig.values[Slot::kSubClick] = s.click;
  rig.values[Slot::kNoteMode] = s.noteMode;
  rig.values[ProgramSlot::kTransposeRatio] = s.transpose;
  rig.Apply();
  rig.pitchEnvelope.SetBypassed(s.pitchAmount < 0.0);
  rig.pitchEnvelope.SetAmount(s.pitchAmount < 0.0 ? 0.0 : s.pitchAmount);
  rig.pitchEnvelope.SetDurationSeconds(0.02);  // at rest after the second block
  rig.pitchEnvelope.SetPower(0.3);
  rig.pitchEnvelope.SetDown(0.05);

  Note& plain = rig.voices->Voice(0);
  Note& lanes = rig.voices->Voice(1);
  plain.Trigger(s.note, 100, 0);
  lanes.Trigger(s.note, 100, 0);

  StereoBuffer out[2];
  for (StereoBuffer& b : out) b.Grow(kBlock);
  std::vector<double> bend(kBlock);
  const int pieces[] = {37, 300, 175};
  for (int block = 0; block < 6; ++block) {
    for (int f = 0; f < kBlock; ++f)
      bend[f] = 1.0 + s.bendSwing * std::sin(0.01 * (block * kBlock + f));
    for (int f = 0; f < kBlock; ++f) {
      rig.bendRatio = bend[f];
      plain.Tick();
    }
    int start = 0;
    for (int n : pieces) {
      // Without a bend the voice manager says the ratios are steady.
      lanes.TickFrames(bend.data() + start, n, s.bendSwing == 0.0);
      start += n;
    }
    for (int layer = 0; layer < Note::kLayerCount; ++layer) {
      for (int f = 0; f < kBlock; ++f) {
        ASSERT_TRUE(SameBits(plain.Layer(layer)[f], lanes.Layer(layer)[f]))
            << "block " << block << " layer " << layer << " frame " << f << ": "
            << plain.Layer(layer)[f] << " vs " << lanes.Layer(layer)[f];
      }
    }
    for (int k = 1; k <= 3; ++k) {
      for (int c = 0; c < 2; ++c) {
        ASSERT_TRUE(SameBits(plain.Blep(k, c).Phase(), lanes.Blep(k, c).Phase())) << k << c;
        ASSERT_TRUE(SameBits(plain.Blep(k, c).Increment(), lanes.Blep(k, c).Increment())) << k << c;
        ASSERT_TRUE(SameBits(plain.Table(k, c).Phase(), lanes.Table(k, c).Phase())) << k << c;
        ASSERT_TRUE(SameBits(plain.Table(k, c).Increment(), lanes.Table(k, c).Increment())) << k << c;
      }
    }
    ASSERT_TRUE(SameBits(plain.SubPhase(), lanes.SubPhase()));
    for (int v = 0; v < 2; ++v) {
      out[v].Clear(kBlock);
      rig.voices->Voice(v).Render(out[v], nullptr, nullptr, nullptr, nullptr, kBlock);
    }
    for (int f = 0; f < kBlock; ++f) {
      ASSERT_TRUE(SameBits(out[0].left[f], out[1].left[f])) << "block " << block << " frame " << f;
      ASSERT_TRUE(SameBits(out[0].right[f], out[1].right[f])) << "block " << block << " frame " << f;
    }
  }
}

}  // namespace

// Every PolyBLEP shape (0 sine, 1 sawtooth, 2-4 pulses, 5 triangle) and a wavetable (22), one
// and two copies, at rest and with the pitch moving (FM, pitch envelope, bend, arpeggio, LFO to
// tune); low notes, and high ones whose increments leave the lanes' range part of the time.
TEST(OscillatorRun, StretchesGiveTheNumbersOfFrameByFrameTicks) {
  const Setting settings[] = {
      {"shapes at rest, one copy", {0, 1, 2}, 1, 45, 0.0, 0.0, -1.0, 0.0, 0.0, 0.0, 0.0},
      {"shapes at rest, two copies", {3, 4, 5}, 2, 52, 0.0, 0.0, -1.0, 0.0, 0.7, 0.0, 0.0},
      {"wavetable and saws, bend", {22, 1, 0}, 2, 40, 0.0, 0.0, -1.0, 0.01, 0.5, 0.0, 0.0},
      {"FM and pitch envelope", {22, 2, 5}, 2, 57, 0.0, 0.4, 0.3, 0.002, 0.5, 0.0, 0.0},
      {"FM, no pitch envelope, LFO to tune", {5, 22, 1}, 1, 62, 0.0, 0.3, -1.0, 0.0, 0.5, 0.0, 0.5},
      {"FM and pitch envelope, transposed", {1, 22, 0}, 1, 40, 0.0, 0.5, 0.2, 0.0, 0.6, 0.0, 0.0,
       1.0594630943592953},
      {"arpeggio, click, LFO to tune", {1, 22, 3}, 2, 64, 8.0 / 9.0, 0.0, -1.0, 0.0, 0.5, 0.4, 0.8},
      {"LFO to tune without a bend", {22, 1, 0}, 2, 50, 0.0, 0.0, -1.0, 0.0, 0.5, 0.0, 0.6},
      {"high notes cross the lanes' range", {1, 5, 22}, 2, 127, 2.0 / 9.0, 0.0, -1.0, 0.05, 0.5, 0.0, 0.0},
      {"wavetable tables change with the bend", {22, -1, 4}, 1, 100, 0.0, 0.0, -1.0, 0.3, 0.0, 0.0, 0.0},
  };
  // Both lane widths (where the processor has AVX2; elsewhere both runs take the plain lanes).
  for (bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "two-double lanes" : "widest lanes");
    const test_support::LaneSwitch laneSwitch(plain);
    for (const Setting& s : settings) ExpectSameAsFrameByFrame(s);
  }
}

// The click layer over stretches against frame by frame, for every stage of its cross-fade and
// its edges, past the chirp's end and the transients' ends; the amount changes inside the chirp
// (from one whose chirp is silent to one where it sounds: its phase must have run on meanwhile).
TEST(OscillatorRun, ClickLayerOverStretchesGivesTheFrameByFrameNumbers) {
  struct ClickCase {
    double before, after;  // "Sub-Osc Click" up to and from 46 ms
    double sampleRateHz;
  };
  const ClickCase cases[] = {
      {0.1, 0.1, 44100.0}, {0.2, 0.2, 48000.0}, {0.3, 0.3, 44100.0},  {0.5, 0.1, 44100.0},
      {0.6, 0.6, 96000.0}, {0.7, 0.7, 22050.0}, {0.9, 0.35, 44100.0}, {1.0, 1.0, 48000.0},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << " then " << c.after << " at " << c.sampleRateHz);
    VoiceRig rig(kBlock, c.sampleRateHz);
    rig.values[Slot::kSubClick] = c.before;
    rig.values[SlotOf(P::kVolumeEnvelopeSustain)] = 1.0;
    rig.values[SlotOf(P::kFilterEnvelopeSustain)] = 1.0;
    rig.Apply();
    Note& plain = rig.voices->Voice(0);
    Note& lanes = rig.voices->Voice(1);
    plain.Trigger(45, 100, 0);
    lanes.Trigger(45, 100, 0);
    const std::vector<double> bend(kBlock, 1.0);
    const int pieces[] = {37, 300, 175};
    const int blocks = static_cast<int>(0.25 * c.sampleRateHz / kBlock) + 1;
    double peak = 0.0;
    for (int block = 0; block < blocks; ++block) {
      if (block * kBlock >= 0.046 * c.sampleRateHz) rig.values[Slot::kSubClick] = c.after;
      for (int f = 0; f < kBlock; ++f) plain.Tick();
      int start = 0;
      for (int n : pieces) {
        lanes.TickFrames(bend.data() + start, n, true);
        start += n;
      }
      const double* expected = plain.Layer(Note::kClickLayer);
      const double* got = lanes.Layer(Note::kClickLayer);
      for (int f = 0; f < kBlock; ++f) {
        peak = std::max(peak, std::fabs(expected[f]));
        ASSERT_TRUE(SameBits(expected[f], got[f]))
            << "block " << block << " frame " << f << ": " << expected[f] << " vs " << got[f];
      }
    }
    EXPECT_GT(peak, 0.001);
  }
}

TEST(OscillatorRun, LaneSinesGiveTheOneFrameSinesAtTheFoldsEdges) {
  // The folds' edges (0 of both signs, a quarter, a half, three quarters, each with its
  // neighbours one step away), the smallest phases, the last below 1, and a sweep; as the sub
  // oscillator's sine and as the PolyBLEP sine (either unison copy), both lane widths.
  std::vector<double> phases = {0.0, -0.0, 5e-324, 1e-300, 1e-17, 0.9999999999999999};
  for (const double edge : {0.25, 0.5, 0.75}) {
    phases.push_back(edge);
    phases.push_back(std::nextafter(edge, 0.0));
    phases.push_back(std::nextafter(edge, 1.0));
  }
  for (int i = 0; i < 61; ++i) phases.push_back(i / 61.0);
  const int frames = static_cast<int>(phases.size());  // not a multiple of the lanes: a tail too
  std::vector<double> expected(frames), polyExpected(frames), out(frames), poly(frames);
  for (int f = 0; f < frames; ++f) {
    expected[f] = Quarnholt::Modulator::SineOfCycles(phases[f]);
    const double y = PolyBLEP::ValueAt<PolyBLEP::kSine>(phases[f], 0.01, 0.8, 0.5);
    polyExpected[f] = 0.5 * (0.25 + y + 0.1);
  }
  const double increment = 0.01;
  for (bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "two-double lanes" : "widest lanes");
    const test_support::LaneSwitch laneSwitch(plain);
    Quarnholt::OscillatorRun::Sine(phases.data(), frames, out.data());
    std::fill(poly.begin(), poly.end(), 0.25);
    Quarnholt::OscillatorRun::PolyBlep(PolyBLEP::kSine, phases.data(), &increment, true,
                                       frames, 0.8, 0.5, 0.1, true, poly.data());
    for (int f = 0; f < frames; ++f) {
      EXPECT_EQ(std::memcmp(&out[f], &expected[f], sizeof(double)), 0)
          << "phase " << phases[f] << ": " << out[f] << " vs " << expected[f];
      EXPECT_EQ(std::memcmp(&poly[f], &polyExpected[f], sizeof(double)), 0) << "phase " << phases[f];
    }
  }
}

TEST(OscillatorRun, LaneShapesGiveTheOneFrameValuesAroundTheirJumps) {
  // Every shape the lanes take, at its jumps and corners (exactly there, within half an increment
  // and one increment either side, one step off) and over a sweep; increments either side of the
  // saw's skip bound and near the lanes' limit; steady and per-frame increments, first and second
  // unison copy, both lane widths. Each value against PolyBLEP's one-frame form.
  struct Shape {
    const char* what;
    int shape;
    double width;
    double offset;
    std::vector<double> edges;
  };
  const Shape shapes[] = {
      {"sawtooth", PolyBLEP::kSawtooth, 0.5, 0.0, {0.5}},
      {"square", PolyBLEP::kSquare, 0.5, 0.0, {0.0, 0.5}},
      {"quad pulse", PolyBLEP::kRectangle, 0.25, -0.5, {0.0, 0.25}},
      {"oct pulse", PolyBLEP::kRectangle, 0.125, -0.75, {0.0, 0.125}},
      {"full-width pulse", PolyBLEP::kRectangle, 1.0, 0.0, {0.0}},
      {"triangle", PolyBLEP::kTriangle, 0.5, 0.0, {0.25, 0.75}},
      {"sine", PolyBLEP::kSine, 0.5, 0.0, {0.0, 0.5}},
  };
  for (const Shape& sh : shapes) {
    for (const double dt : {0.003, 1.0 / 48.0, 0.0209, 0.2499}) {
      std::vector<double> phases;
      for (const double edge : sh.edges) {
        for (const double d : {0.0, 0.5 * dt, dt, -0.5 * dt, -dt}) {
          const double t = edge + d;
          for (const double u : {t, std::nextafter(t, -1.0), std::nextafter(t, 2.0)}) {
            const double wrapped = u < 0.0 ? u + 1.0 : (u >= 1.0 ? u - 1.0 : u);
            if (wrapped >= 0.0 && wrapped < 1.0) phases.push_back(wrapped);
          }
        }
      }
      for (int i = 0; i < 101; ++i) phases.push_back(i / 101.0);
      const int frames = static_cast<int>(phases.size());
      std::vector<double> increments(frames);
      for (int f = 0; f < frames; ++f) increments[f] = dt * (1.0 - 0.3 * (f % 7) / 7.0);
      for (const bool steady : {true, false}) {
        std::vector<double> first(frames), both(frames);
        PolyBLEP copy;
        copy.SetShape(sh.shape);
        copy.SetAmplitude(0.8);
        copy.SetPulseWidth(sh.width);
        for (int f = 0; f < frames; ++f) {
          copy.SetPhase(phases[f]);
          copy.SetIncrement(steady ? dt : increments[f]);
          const double y = copy.GetValue();
          first[f] = y + sh.offset;
          both[f] = 0.5 * (0.25 + y + sh.offset);
        }
        ASSERT_TRUE(Quarnholt::OscillatorRun::HasLanes(sh.shape, sh.width)) << sh.what;
        for (bool plain : {false, true}) {
          SCOPED_TRACE(testing::Message() << sh.what << ", increment " << dt
                                          << (steady ? ", steady" : ", moving")
                                          << (plain ? ", two-double lanes" : ", widest lanes"));
          const test_support::LaneSwitch laneSwitch(plain);
          const double* d = steady ? &dt : increments.data();
          std::vector<double> out(frames);
          Quarnholt::OscillatorRun::PolyBlep(sh.shape, phases.data(), d, steady, frames, 0.8,
                                             sh.width, sh.offset, false, out.data());
          for (int f = 0; f < frames; ++f)
            ASSERT_TRUE(SameBits(out[f], first[f])) << "phase " << phases[f] << ": " << out[f]
                                                    << " vs " << first[f];
          std::fill(out.begin(), out.end(), 0.25);
          Quarnholt::OscillatorRun::PolyBlep(sh.shape, phases.data(), d, steady, frames, 0.8,
                                             sh.width, sh.offset, true, out.data());
          for (int f = 0; f < frames; ++f)
            ASSERT_TRUE(SameBits(out[f], both[f])) << "second copy, phase " << phases[f];
        }
      }
    }
  }
}

TEST(OscillatorRun, MixedSteadySinesGiveTheOneFrameSinesAndPhases) {
  // Three chains: slow ones that seldom wrap, ones that wrap in most blocks of frames, one that
  // starts at the last phase below 1; pieces that are whole blocks of lanes, shorter, or end in a
  // tail; both lane widths. Each frame against the one-frame sines and wraps.
  struct Case {
    double phase[3];
    double increment[3];
  };
  const Case cases[] = {
      {{0.0, 0.3, 0.7}, {0.004, 0.006, 0.0123}},
      {{0.9999999999999999, 0.5, 0.25}, {0.3, 0.61, 0.999}},
      {{0.1, 0.99, 0.0}, {1e-9, 0.002, 0.45}},
  };
  for (const Case& c : cases) {
    for (const int frames : {1, 3, 4, 7, 9, 256}) {
      // The one-frame reference: the ring modulator's three sine carriers, read and advanced.
      PolyBLEP carrier[3];
      for (int k = 0; k < 3; ++k) {
        carrier[k].SetShape(PolyBLEP::kSine);
        carrier[k].SetPhase(c.phase[k]);
        carrier[k].SetIncrement(c.increment[k]);
      }
      std::vector<double> expected(frames);
      for (int f = 0; f < frames; ++f) {
        expected[f] = ((carrier[1].GetValue() - carrier[0].GetValue()) + carrier[2].GetValue()) * 0.3;
        for (PolyBLEP& k : carrier) k.AdvancePhase();
      }
      const double expectedPhase[3] = {carrier[0].Phase(), carrier[1].Phase(), carrier[2].Phase()};
      for (bool plain : {false, true}) {
        SCOPED_TRACE(testing::Message() << (plain ? "two-double lanes" : "widest lanes")
                                        << ", phase " << c.phase[0] << ", " << frames
                                        << " frames");
        const test_support::LaneSwitch laneSwitch(plain);
        double phase[3] = {c.phase[0], c.phase[1], c.phase[2]};
        std::vector<double> out(frames);
        Quarnholt::OscillatorRun::SteadySineMix(phase, c.increment, 0.3, frames, out.data());
        for (int f = 0; f < frames; ++f)
          ASSERT_TRUE(SameBits(out[f], expected[f])) << "frame " << f;
        for (int k = 0; k < 3; ++k) ASSERT_TRUE(SameBits(phase[k], expectedPhase[k])) << k;
      }
    }
  }
}

TEST(OscillatorRun, SteadyChainsSideBySideGiveTheOneFrameWraps) {
  // Every number of chains (a last group of lanes short of chains fills up with copies), slow
  // and fast increments, the last phase below 1, pieces with and without a tail; both widths.
  using Quarnholt::OscillatorRun::kMaxChains;
  using Quarnholt::OscillatorRun::kMaxFrames;
  const double start[kMaxChains] = {0.0, 0.9999999999999999, 0.5, 0.3, 0.999, 0.01, 0.75, 0.2};
  const double increment[kMaxChains] = {0.003, 0.01, 0.9, 0.25, 1e-9, 0.37, 0.6180339887, 0.049};
  static double phase[kMaxChains][kMaxFrames];
  for (int chains = 1; chains <= kMaxChains; ++chains) {
    for (const int frames : {1, 5, kMaxFrames}) {
      for (bool plain : {false, true}) {
        SCOPED_TRACE(testing::Message() << (plain ? "two-double lanes" : "widest lanes") << ", "
                                        << chains << " chains, " << frames << " frames");
        const test_support::LaneSwitch laneSwitch(plain);
        double p[kMaxChains];
        std::memcpy(p, start, sizeof p);
        Quarnholt::OscillatorRun::SteadyPhases(chains, p, increment, phase, frames);
        for (int c = 0; c < chains; ++c) {
          // The one-frame wrap: a PolyBLEP copy's own advance.
          PolyBLEP copy;
          copy.SetPhase(start[c]);
          copy.SetIncrement(increment[c]);
          for (int f = 0; f < frames; ++f) {
            ASSERT_TRUE(SameBits(phase[c][f], copy.Phase())) << "chain " << c << " frame " << f;
            copy.AdvancePhase();
          }
          ASSERT_TRUE(SameBits(p[c], copy.Phase())) << "chain " << c;
        }
      }
    }
  }
}
