// The voice engine's worst steady load: 64 voices holding a chord for one second at 44.1 kHz, on
// settings like the factory programs' (three oscillators with two unison copies each, the
// Butterworth filter pair, saturation, sub-oscillator and click, one LFO sweeping a cutoff).
// The engine runs as the plug-in runs it, in host blocks: the frame loop ticks every voice, then
// every voice renders its block. One iteration is one second of audio, so "x_real_time" is how
// many times faster than real time one core renders it, and "per_voice" what one voice costs
// per second of audio.
#include <benchmark/benchmark.h>

#include <memory>

#include "base/FrameBuffer.h"
#include "base/ProgramValues.h"
#include "base/StereoBuffer.h"
#include "platform/iplug/DenormalGuard.h"
#include "voice/Note.h"
#include "voice/PitchEnvelope.h"
#include "voice/VoiceManager.h"
#include "voice/WaveformProvider.h"

namespace {

using Quarnholt::Note;
using Slot = Quarnholt::Note::Slot;

constexpr double kSampleRate = 44100.0;
constexpr int kHostBlock = 512;

// Everything the voices need from the plug-in, wired as the plug-in wires it.
struct VoiceEngine {
  ProgramValues values;
  double bendRatio = 1.0;
  double bendRangeSemitones = 2.0;
  Quarnholt::PitchEnvelope pitchEnvelope;
  Quarnholt::WaveformProvider waveforms;
  std::unique_ptr<VoiceManager> voices = std::make_unique<VoiceManager>();
  StereoBuffer voiceSum;
  StereoBuffer subLayer;
  FrameBuffer volumeEnvelope{1};
  FrameBuffer filterEnvelope{1};
  FrameBuffer scopeFeed{Note::kScopeFeedWidth};

  VoiceEngine() {
    waveforms.GenerateBaseTables();
    waveforms.BuildWaveTableSets();
    Quarnholt::VoiceContext context;
    context.values = &values;
    context.bendRatio = &bendRatio;
    context.pitchBendRangeSemitones = &bendRangeSemitones;
    context.pitchEnvelope = &pitchEnvelope;
    context.waveforms = &waveforms;
    context.hostTempo = [](KromVelto*) { return 120.0; };
    voices->SetPlugin(context);
    voices->SetSampleRate(kSampleRate);
    voices->SetBlockSize(kHostBlock);
    voiceSum.Grow(kHostBlock);
    subLayer.Grow(kHostBlock);
    volumeEnvelope.Grow(kHostBlock);
    filterEnvelope.Grow(kHostBlock);
    scopeFeed.Grow(kHostBlock);
    LayFactoryLikeSettings();
  }

  void LayFactoryLikeSettings() {
    // Sawtooth, a generated wavetable and a pulse; wide pans; Butterworth low-pass on the left,
    // Butterworth high-pass on the right, cross-faded in the middle.
    const double waveform[3] = {1.0 / 40.0, 14.0 / 40.0, 2.0 / 40.0};
    const double pan[3] = {0.5, 0.2, 0.8};
    for (int k = 0; k < 3; ++k) {
      double* o = values.slots + k * Slot::kOscillatorStride;
      o[Slot::kOnOff] = 1.0;
      o[Slot::kStartPhase] = 0.5;
      o[Slot::kVolume] = 0.7;
      o[Slot::kSaturation] = 0.25;
      o[Slot::kPan] = pan[k];
      o[Slot::kFilterBalance] = 0.4;
      o[Slot::kFilterCutoff] = 0.55;
      o[Slot::kFilterResonance] = 0.3;
      o[Slot::kLfoToVolume] = 0.0;
      o[Slot::kLfoToTune] = 0.0;
      o[Slot::kLfoToFilter] = 0.0;
      o[Slot::kLfoToPan] = 0.0;
      voices->SetLfoRate(k + 1, 0.1);
      voices->SetLfoWaveform(k + 1, 0.0);
      for (int i = 0; i < VoiceManager::kVoiceCount; ++i) {
        Note& v = voices->Voice(i);
        v.SetOscillatorWaveform(k + 1, waveform[k]);
        v.SetFilterTypeLeft(k + 1, 1.0);
        v.SetFilterTypeRight(k + 1, 0.75);
      }
    }
    // Oscillator 1's LFO sweeps its cutoff, so its filters recompute their coefficients every
    // sample; the other two LFOs have no amounts, as in most programs.
    values.slots[Slot::kLfoToFilter] = 0.3;
    values.slots[Slot::kVolumeEnvelopeVelocity] = 1.0;
    values.slots[Slot::kVolumeEnvelopeAmount] = 1.0;
    values.slots[Slot::kFilterEnvelopeVelocity] = 1.0;
    values.slots[Slot::kFilterEnvelopeAmount] = 1.0;
    values.slots[Slot::kSubAmount] = 0.5;
    values.slots[Slot::kSubClick] = 0.3;
    values.slots[Slot::kNoteMode] = 0.0;
    values.slots[ProgramSlot::kTransposeRatio] = 1.0;
    for (int i = 0; i < VoiceManager::kVoiceCount; ++i) {
      Note& v = voices->Voice(i);
      for (AdsrEnvelope* e : {&v.VolumeEnvelope(), &v.FilterEnvelope()}) {
        e->SetShape(0.5);
        e->SetTimeScale(0.5);
        e->SetAttack(0.02);
        e->SetSustain(0.7);
      }
      v.SetUnisonCopies(2);
      v.SetFmDepth(0.0);
    }
    voices->SetVolumeDecay(0.2);
    voices->SetVolumeRelease(0.4);
    voices->SetFilterDecay(0.3);
    voices->SetFilterRelease(0.4);
    voices->SetUnisonDetune(0.15);
  }

  void Block(int frames) {
    voiceSum.Clear(kHostBlock);
    subLayer.Clear(kHostBlock);
    volumeEnvelope.Clear(kHostBlock);
    filterEnvelope.Clear(kHostBlock);
    for (int i = 0; i < frames; ++i) voices->Tick();
    voices->Render(voiceSum, subLayer.left, volumeEnvelope.values, filterEnvelope.values,
                   scopeFeed.values, frames);
  }

  bool AllHolding() const {
    for (int i = 0; i < VoiceManager::kVoiceCount; ++i) {
      const Note& v = voices->Voice(i);
      if (v.VolumeEnvelope().Stage() != AdsrEnvelope::kSustain ||
          v.FilterEnvelope().Stage() != AdsrEnvelope::kSustain) {
        return false;
      }
    }
    return true;
  }

  // One second of audio in host blocks.
  void RenderSecond() {
    const int total = static_cast<int>(kSampleRate);
    for (int done = 0; done < total; done += kHostBlock) {
      Block(total - done < kHostBlock ? total - done : kHostBlock);
    }
  }
};

void BM_SixtyFourVoiceChord(benchmark::State& state) {
  DenormalGuard flushDenormals;  // as the plug-in's process call does
  VoiceEngine engine;
  // Five octaves of notes from C1 up, every voice busy; the attacks and decays are over before
  // timing starts, so every voice holds at its sustain.
  for (int n = 0; n < VoiceManager::kVoiceCount; ++n) engine.voices->OnNoteOn(24 + n, 100, 0);
  for (int second = 0; second < 30 && !engine.AllHolding(); ++second) engine.RenderSecond();
  if (!engine.AllHolding()) {
    state.SkipWithError("not every voice holds at its sustain");
    return;
  }
  for (auto _ : state) {
    engine.RenderSecond();
    benchmark::DoNotOptimize(engine.voiceSum.left);
    benchmark::ClobberMemory();
  }
  state.counters["x_real_time"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["per_voice"] = benchmark::Counter(
      VoiceManager::kVoiceCount,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_SixtyFourVoiceChord)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
