// A small stand-in for the plug-in around the voice engine: the current values, the bend field,
// the pitch envelope, the waveform provider and the MIDI receiver, wired as the plug-in wires
// them, and a block loop that runs the frames and the render like the plug-in's block does.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "base/FrameBuffer.h"
#include "base/ParameterIds.h"
#include "base/ProgramValues.h"
#include "base/StereoBuffer.h"
#include "voice/MidiReceiver.h"
#include "voice/Note.h"
#include "voice/PitchEnvelope.h"
#include "voice/VoiceManager.h"
#include "voice/WaveformProvider.h"

namespace P = ParameterIndex;
using Row = ParameterIndex::OscillatorRow;
using ProgramSlot::OscillatorSlot;
using ProgramSlot::SlotOf;

// Wires the voice engine to this rig's members and runs it block by block; each block's output is
// appended to recordings that the tests inspect.
struct VoiceRig {
  // One entry for each call of the context's noteStarted callback, in call order: the note number
  // and the frequency passed with it.
  struct Started {
    int note;
    double frequencyHz;
  };

  // Builds the voice engine and hands it the addresses of this rig's own members. Every buffer is
  // grown to blockFrames frames, which is the most one Block call may ask for.
  explicit VoiceRig(int blockFrames = 128, double sampleRateHz = 44100.0)
      : blockSize(blockFrames), sampleRate(sampleRateHz), voices(std::make_unique<VoiceManager>()) {
    Quarnholt::VoiceContext context;
    context.values = &values;
    context.bendRatio = &bendRatio;
    context.pitchBendRangeSemitones = &bendRangeSemitones;
    context.pitchEnvelope = &pitchEnvelope;
    context.waveforms = &waveforms;
    // The rig itself stands in for the plug-in pointer. The two callbacks below cast it back to
    // VoiceRig, so the engine reads tempo and fills started.
    context.plugin = reinterpret_cast<KromVelto*>(this);
    context.hostTempo = [](KromVelto* p) { return reinterpret_cast<VoiceRig*>(p)->tempo; };
    context.noteStarted = [](KromVelto* p, int note, double hz) {
      reinterpret_cast<VoiceRig*>(p)->started.push_back({note, hz});
    };
    voices->SetPlugin(context);
    // The voices are tied to this rig's receiver, which Block advances frame by frame after Send
    // has queued messages on it.
    voices->Listen(receiver);
    voices->SetSampleRate(sampleRate);
    voices->SetBlockSize(blockSize);
    voiceSum.Grow(blockSize);
    subLayer.Grow(blockSize);
    volumeEnvelope.Grow(blockSize);
    filterEnvelope.Grow(blockSize);
    scopeFeed.Grow(blockSize);
    values[Quarnholt::Note::Slot::kNoteMode] = 0.0;  // standard MIDI, not the default kick
    // Pushes the starting values into every voice before any block runs.
    Apply();
  }

  // Pushes the derived values of the current slots into the voices, as the parameter
  // application does for the ones these tests change.
  void Apply() {
    // Towards the engine the oscillators are numbered 1 to 3, but their rows in the value table
    // are 0-based, hence OscillatorSlot(n - 1, row).
    for (int n = 1; n <= 3; ++n) {
      auto slot = [n](Row row) { return OscillatorSlot(n - 1, row); };
      voices->SetLfoRate(n, values[slot(Row::kLfoRate)]);
      voices->SetLfoWaveform(n, values[slot(Row::kLfoWaveform)]);
      // Waveform and filter types are set on each of the kVoiceCount voices, while the LFO
      // settings above go once to the manager.
      for (int i = 0; i < VoiceManager::kVoiceCount; ++i) {
        Quarnholt::Note& v = voices->Voice(i);
        v.SetOscillatorWaveform(n, values[slot(Row::kWaveform)]);
        v.SetFilterTypeLeft(n, values[slot(Row::kFilterTypeLeft)]);
        v.SetFilterTypeRight(n, values[slot(Row::kFilterTypeRight)]);
      }
    }
    for (int i = 0; i < VoiceManager::kVoiceCount; ++i) {
      Quarnholt::Note& v = voices->Voice(i);
      // Index 0 is the volume envelope and 1 the filter envelope. Both share the shape, while
      // duration, attack and sustain come from each envelope's own slots.
      AdsrEnvelope* envelopes[2] = {&v.VolumeEnvelope(), &v.FilterEnvelope()};
      for (int e = 0; e < 2; ++e) {
        const bool volume = e == 0;
        envelopes[e]->SetShape(values[SlotOf(P::kAdsrEnvelopeShape)]);
        envelopes[e]->SetTimeScale(
            values[SlotOf(volume ? P::kVolumeEnvelopeDuration : P::kFilterEnvelopeDuration)]);
        envelopes[e]->SetAttack(values[SlotOf(volume ? P::kVolumeEnvelopeAttack : P::kFilterEnvelopeAttack)]);
        envelopes[e]->SetSustain(values[SlotOf(volume ? P::kVolumeEnvelopeSustain : P::kFilterEnvelopeSustain)]);
      }
      // The unison value is rounded to the nearest integer and one is added. For example, 2.4
      // gives floor(2.9) + 1 = 3 copies, and 0 gives a single copy.
      v.SetUnisonCopies(static_cast<std::uint16_t>(std::floor(values[SlotOf(P::kUnisonVoices)] + 0.5) + 1));
      v.SetFmDepth(values[SlotOf(P::kFmCarrierAmount)]);
    }
    // Decay, release and unison detune go through the manager, not through each voice's envelopes.
    voices->SetVolumeDecay(values[SlotOf(P::kVolumeEnvelopeDecay)]);
    voices->SetVolumeRelease(values[SlotOf(P::kVolumeEnvelopeRelease)]);
    voices->SetFilterDecay(values[SlotOf(P::kFilterEnvelopeDecay)]);
    voices->SetFilterRelease(values[SlotOf(P::kFilterEnvelopeRelease)]);
    voices->SetUnisonDetune(values[SlotOf(P::kUnisonDetune)]);
  }

  // Queues one three-byte MIDI message at a frame offset within the coming block. The casts cut
  // the status and data bytes to 8 bits.
  void Send(int offset, int status, int data1, int data2) {
    MidiMessage m;
    m.offset = offset;
    m.status = static_cast<std::uint8_t>(status);
    m.data1 = static_cast<std::uint8_t>(data1);
    m.data2 = static_cast<std::uint8_t>(data2);
    receiver.Queue().Insert(&m);
  }
  // 0x90 is note-on and 0x80 is note-off, both on the first channel; note-off sends velocity 0.
  void NoteOn(int offset, int note, int velocity = 127) { Send(offset, 0x90, note, velocity); }
  void NoteOff(int offset, int note) { Send(offset, 0x80, note, 0); }

  // One block: per frame the receiver delivers and the voices tick; then every sounding voice
  // renders. The block's output is appended to the recordings.
  void Block(int frames) {
    // The buffers are cleared over the whole block size, not just frames, so nothing from the
    // previous block remains in them.
    voiceSum.Clear(blockSize);
    subLayer.Clear(blockSize);
    volumeEnvelope.Clear(blockSize);
    filterEnvelope.Clear(blockSize);
    scopeFeed.Clear(blockSize);
    // Each frame first advances the receiver, then ticks the voices, then records the bend ratio
    // as it stands after that tick. This gives bendPerFrame one entry per frame.
    for (int i = 0; i < frames; ++i) {
      receiver.Advance();
      voices->Tick();
      bendPerFrame.push_back(bendRatio);
    }
    // Both branches write into the same buffers, so a test can run the same input once each way
    // and compare the recordings.
    if (renderVoiceByVoice) {
      // The voices one after the other through Note::Render, as a reference for the groups.
      for (int v = 0; v < VoiceManager::kVoiceCount; ++v) {
        Quarnholt::Note& voice = voices->Voice(v);
        if (voice.IsSounding()) {
          voice.Render(voiceSum, subLayer.left, volumeEnvelope.values, filterEnvelope.values,
                       scopeFeed.values, frames);
        }
      }
    } else {
      voices->Render(voiceSum, subLayer.left, volumeEnvelope.values, filterEnvelope.values,
                     scopeFeed.values, frames);
    }
    // The block is closed on the receiver only after rendering, with the number of frames actually
    // run.
    receiver.EndBlock(frames);
    // Only the first frames samples are appended, so the recordings grow by exactly what was run.
    // sub takes the left channel of subLayer, and lfo1 and lfo2 take the first two columns of each
    // scope-feed frame.
    for (int i = 0; i < frames; ++i) {
      left.push_back(voiceSum.left[i]);
      right.push_back(voiceSum.right[i]);
      sub.push_back(subLayer.left[i]);
      volumeSum.push_back(volumeEnvelope.values[i]);
      filterSum.push_back(filterEnvelope.values[i]);
      lfo1.push_back(scopeFeed.Frame(i)[0]);
      lfo2.push_back(scopeFeed.Frame(i)[1]);
    }
  }
  void Run(double seconds) {
    // Runs whole blocks only, so the length rounds up to a multiple of blockSize. For example,
    // 0.01 s at 44100 Hz is 441 frames, run as four blocks of 128, so 512 frames are recorded. A
    // time of zero or less runs nothing.
    const int total = static_cast<int>(seconds * sampleRate);
    for (int done = 0; done < total; done += blockSize) Block(blockSize);
  }
  // Empties every recording, bendPerFrame included, but leaves started, the voices and the values
  // as they are.
  void ClearRecordings() {
    left.clear();
    right.clear();
    sub.clear();
    volumeSum.clear();
    filterSum.clear();
    lfo1.clear();
    lfo2.clear();
    bendPerFrame.clear();
  }

  int blockSize;
  double sampleRate;
  // When true, Block renders each sounding voice on its own instead of calling the manager's
  // Render.
  bool renderVoiceByVoice = false;
  ProgramValues values;
  // Shared with the engine through the context's pointers and the tempo callback; a test may
  // change them between blocks.
  double bendRatio = 1.0;
  double bendRangeSemitones = 2.0;
  double tempo = 120.0;
  Quarnholt::PitchEnvelope pitchEnvelope;
  Quarnholt::WaveformProvider waveforms;
  MidiReceiver receiver;
  std::unique_ptr<VoiceManager> voices;
  StereoBuffer voiceSum;
  StereoBuffer subLayer;
  // Single-column frame buffers: one envelope value per frame.
  FrameBuffer volumeEnvelope{1};
  FrameBuffer filterEnvelope{1};
  // As wide as a voice's scope feed, though Block records only its first two columns.
  FrameBuffer scopeFeed{Quarnholt::Note::kScopeFeedWidth};
  std::vector<Started> started;
  std::vector<double> left, right, sub, volumeSum, filterSum, lfo1, lfo2, bendPerFrame;
};

// Frequency (Hz) of the strongest spectral line between loHz and hiHz in samples[start, start+n),
// from a Hann-windowed Goertzel scan in steps of stepHz.
inline double PeakFrequency(const std::vector<double>& samples, std::size_t start, std::size_t n,
                            double sampleRate, double loHz, double hiHz, double stepHz = 1.0) {
  // Starts below any real power, so the first frequency tried always wins. Later steps need a
  // strictly greater power, so of equal peaks the lowest frequency is kept, and an empty range
  // (loHz > hiHz) returns 0.
  double bestHz = 0.0;
  double bestPower = -1.0;
  // Each step runs one Goertzel filter over the n samples. With stepHz 1, a scan from 50 to 1000
  // Hz runs 951 filters.
  for (double hz = loHz; hz <= hiHz; hz += stepHz) {
    const double w = 2.0 * std::numbers::pi * hz / sampleRate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      // Hann window: 0 at i = 0 and at i = n - 1, and 1 in the middle, which lowers leakage from
      // strong nearby lines.
      const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (n - 1));
      const double s0 = samples[start + i] * window + coeff * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    // Squared magnitude of the windowed signal's component at hz, taken from the last two filter
    // states.
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    if (power > bestPower) {
      bestPower = power;
      bestHz = hz;
    }
  }
  return bestHz;
}

// Spectral power at one frequency (Hann window), for comparing lines.
inline double PowerAt(const std::vector<double>& samples, std::size_t start, std::size_t n,
                      double sampleRate, double hz) {
  const double w = 2.0 * std::numbers::pi * hz / sampleRate;
  const double coeff = 2.0 * std::cos(w);
  double s1 = 0.0, s2 = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (n - 1));
    const double s0 = samples[start + i] * window + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // The same Goertzel power that PeakFrequency computes at each step, so values from both can be
  // compared directly.
  return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

// Largest absolute value over indices from `from` up to but not including `to`, stopped at the
// vector's end; an empty range gives 0.
inline double PeakAbs(const std::vector<double>& x, std::size_t from = 0, std::size_t to = ~0u) {
  double p = 0.0;
  for (std::size_t i = from; i < x.size() && i < to; ++i) p = std::max(p, std::fabs(x[i]));
  return p;
}
