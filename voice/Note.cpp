/*
 * Implements a voice's note lifecycle and its parameter setters. Reset, SetSampleRate and
 * SetBlockSize prepare state, rates and layer storage, and SetContext binds program values and
 * wavetables. Trigger calls NoteOn to set pitch, start phases and arpeggio timing, then restarts
 * envelopes and clears per-note state. Release and FadeOut only record the frame at which Render
 * acts. Pitch runs from the note mode through BaseFrequencyFor and the program's transpose ratio
 * into each PolyBLEP and wavetable copy's increment, and SetSampleRate rescales that increment so
 * the pitch in Hz survives a rate change.
 */
#include "voice/Note.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "base/Random.h"
#include "voice/WaveformProvider.h"

namespace Quarnholt {

namespace {

// Ratios the arpeggio steps through; NoteOn picks the minor table only in the minor arpeggio mode.
constexpr double kMajorChord[3] = {1.0, 1.2599210498948732, 1.4983070768766815};
constexpr double kMinorChord[3] = {1.0, 1.189207115002721, 1.4983070768766815};

// k(31 - k) / 240: from 0 up to exactly 1 in 16 steps, steep at first.
constexpr std::array<double, Note::kDeclickSteps> MakeDeclickRamp() {
  std::array<double, Note::kDeclickSteps> ramp{};
  // k 1 gives 30/240 = 0.125, k 2 gives 58/240 ≈ 0.242, and k 15 gives 240/240 = 1.
  for (int k = 0; k < Note::kDeclickSteps; ++k) ramp[k] = k * (31.0 - k) / 240.0;
  return ramp;
}
constexpr std::array<double, Note::kDeclickSteps> kDeclickRamp = MakeDeclickRamp();

}  // namespace

Note::Note() { Reset(); }

Note::~Note() = default;

void Note::Reset() {
  m_declickRamp = kDeclickRamp.data();
  for (int k = 0; k < kOscillatorCount; ++k) {
    Oscillator& osc = m_osc[k];
    m_filter[k].Init();
    osc.volume = OnePole{};
    osc.pan = OnePole{};
    osc.saturation = OnePole{};
    osc.pitchFactor = 1.0;
    osc.tuneFactor = 1.0;
    // Every oscillator returns to waveform 1 as a PolyBLEP sawtooth with unity pitch and tune and
    // no noise. Its LFO returns to depth 1 over a 20 Hz range.
    for (PolyBLEP& b : osc.blep) b.SetShape(PolyBLEP::kSawtooth);
    osc.waveform = 1;
    osc.noiseMode = kNoiseNone;
    osc.polyBlep = true;
    m_lfo[k].SetDepth(1.0);
    m_lfo[k].SetRateRangeHz(20.0);
    m_lfo[k].ResetState();
  }
  m_fm.ResetState();
  m_velocity = 1.0;
  // The envelopes are constructed idle at level 0.
  m_samplesSinceNoteOn = 0;
  m_declickStep = 0;
  m_framePosition = 0;
  m_noteOnOffset = 0;
  m_releaseFrame = -1;
  m_fadeFrame = -1;
  m_fadeFramesLeft = 0;
  m_fadeStep = 0.0;
  m_arpCounter = 0;
  m_arpStepIndex = 0;
  m_arpNextStep = 0;
  m_arpTable = kMajorChord;
  // The chirp waits 1 ms and lasts 200 ms at the current rate: at 44100 Hz that is 44 and 8820
  // samples.
  m_chirpStartDelay = std::floor(0.001 * m_sampleRateHz);
  m_chirpLength = std::floor(0.2 * m_sampleRateHz);
}

void Note::SetSampleRate(double hz) {
  // Zero, negative, NaN and infinite rates are ignored, leaving every rate-dependent value as it
  // was.
  if (!(hz > 0.0) || !std::isfinite(hz)) return;
  AudioProcessingUnit::SetSampleRate(hz);
  m_inverseSampleRate = 1.0 / hz;
  m_volumeEnvelope.SetSampleRate(hz);
  m_filterEnvelope.SetSampleRate(hz);
  for (Modulator& lfo : m_lfo) lfo.SetSampleRate(hz);
  m_fm.SetSampleRate(hz);
  m_chirpStartDelay = std::floor(0.001 * hz);
  m_chirpLength = std::floor(0.2 * hz);
  // The sub-oscillator keeps its pitch like the oscillator copies below.
  m_baseIncrement = m_baseFrequencyHz / hz;
  for (int k = 0; k < kOscillatorCount; ++k) {
    m_filter[k].SetSampleRate(hz);
    for (PolyBLEP& b : m_osc[k].blep) {
      // The increment is rescaled by old rate over new before the rate itself changes, since it
      // reads SampleRate(): 0.01 at 44100 becomes 0.005 at 88200, so the pitch in Hz stays the
      // same.
      b.SetIncrement(b.Increment() * b.SampleRate() / hz);
      b.SetSampleRate(hz);
    }
    for (WaveTableOscillator& t : m_osc[k].table) {
      t.SetIncrement(t.Increment() * t.SampleRate() / hz);
      t.SetSampleRate(hz);
    }
  }
}

void Note::SetBlockSize(int frames) {
  // Exactly the block the host set, larger or smaller than before: the framework never hands
  // a longer one, and 64 voices' layers at the largest block ever seen would hold megabytes.
  if (frames <= 0 || static_cast<std::uint32_t>(frames) == m_blockSize) return;
  m_blockSize = static_cast<std::uint32_t>(frames);
  // One zeroed allocation holds all layers; any earlier layer contents are lost, so the click
  // layer is marked silent.
  m_layerStore = std::vector<double>(static_cast<std::size_t>(kLayerCount) * m_blockSize, 0.0);
  for (int layer = 0; layer < kLayerCount; ++layer)
    m_layer[layer] = m_layerStore.data() + static_cast<std::size_t>(layer) * m_blockSize;
  m_clickLayerSilent = true;
}

void Note::SetContext(const VoiceContext& context) {
  m_context = context;
  m_values = context.values;
  m_bendRatio = context.bendRatio;
  // The new context may carry another waveform provider, so every wavetable oscillator is rebound.
  for (int k = 0; k < kOscillatorCount; ++k) BindWaveTables(k);
}

void Note::BindWaveTables(int k) {
  Oscillator& osc = m_osc[k];
  // PolyBLEP oscillators read no tables. Without a provider the tables are given a null set.
  if (osc.polyBlep) return;
  const WaveTableSet* set = m_context.waveforms ? &m_context.waveforms->Set(osc.waveform) : nullptr;
  for (WaveTableOscillator& t : osc.table) t.SetWaveTableSet(set);
}

int Note::NoteModeFromValue(double v) {
  // Rounds 9v to the nearest mode: v 0.5 gives floor(5.0) = 5. Out of range or NaN falls back to
  // standard.
  const double mode = std::floor(9.0 * v + 0.5);
  return mode >= 0.0 && mode <= 9.0 ? static_cast<int>(mode) : kModeStandard;
}

double Note::BaseFrequencyFor(int mode, int note) {
  // Octaves from MIDI note 69: note 81 gives 1, so standard mode plays 1760 Hz. The kick cases
  // ignore the note.
  const double semitones = (note - 69) / 12.0;
  switch (mode) {
    case kModeOctaveDown:
      return 440.0 * std::pow(2.0, semitones);
    case kModeOctaveUp:
      return 1760.0 * std::pow(2.0, semitones);
    case 3:
      return 39.2;
    case 4:
      return 44.0;
    case 5:
      return 50.0;
    case 6:
      return 56.0;
    case kModeDrumBody:
      return 64.84;
    default:
      return 880.0 * std::pow(2.0, semitones);
  }
}

// The start-phase parameter is centred: a value of 0.5 starts at phase 0.
double Note::StartPhaseFor(double value) { return WrapPhase(value - 0.5); }

std::uint32_t Note::ArpStepSamples(double tempoBpm, double sampleRateHz) {
  // A missing, zero, negative or non-finite host tempo uses the fallback; NoteOn passes 0 when no
  // tempo callback is set.
  const double tempo = tempoBpm > 0.0 && std::isfinite(tempoBpm) ? tempoBpm : kArpFallbackTempo;
  const double samples = std::floor(60.0 / tempo * kArpBeatFraction * sampleRateHz);
  // Results below one sample, and NaN, give 1; very long steps are capped at 2147483647.
  if (!(samples >= 1.0)) return 1;
  return samples < 2147483647.0 ? static_cast<std::uint32_t>(samples) : 2147483647u;
}

const double* Note::DeclickRamp() { return kDeclickRamp.data(); }

void Note::NoteOn(int note) {
  if (IsSounding()) return;
  m_note = note;
  const double* v = Values();
  // Without program values, transpose is 1 and the mode is standard.
  const double transpose = v ? v[ProgramSlot::kTransposeRatio] : 1.0;
  m_noteMode = v ? NoteModeFromValue(v[Slot::kNoteMode]) : kModeStandard;
  m_baseFrequencyHz = BaseFrequencyFor(m_noteMode, note);
  m_baseIncrement = m_baseFrequencyHz / m_sampleRateHz;
  m_transposedFrequencyHz = m_baseFrequencyHz * transpose;
  m_fm.SetRateHz(m_transposedFrequencyHz);

  for (int k = 0; k < kOscillatorCount; ++k) {
    Oscillator& osc = m_osc[k];
    const double phase =
        v ? StartPhaseFor(v[k * Slot::kOscillatorStride + Slot::kStartPhase]) : 0.0;
    for (PolyBLEP& b : osc.blep) {
      b.SetPhase(phase);
      // Each copy's increment uses its own sample rate, so copies at different rates still play
      // the same pitch in Hz.
      b.SetIncrement(m_transposedFrequencyHz / b.SampleRate());
    }
    for (WaveTableOscillator& t : osc.table) {
      t.SetPhase(phase);
      t.SetIncrement(m_transposedFrequencyHz / t.SampleRate());
    }
  }

  m_arpStepIndex = 0;
  m_arpCounter = 0;
  m_arpTarget = 1.0;
  m_arpTable = m_noteMode == kModeArpMinor ? kMinorChord : kMajorChord;
  const double tempo = m_context.hostTempo ? m_context.hostTempo(m_context.plugin) : 0.0;
  m_arpStepLength = ArpStepSamples(tempo, m_sampleRateHz);
  // The first arpeggio step falls one full step length after note on.
  m_arpNextStep = m_arpStepLength;
}

void Note::Trigger(int note, int velocity, int offset) {
  // NoteOn sets pitch first. Envelopes then restart, and every per-note counter, phase, layer
  // buffer, LFO and filter state is cleared before the velocity is taken.
  NoteOn(note);
  m_volumeEnvelope.Start();
  m_filterEnvelope.Start();
  // Negative offsets count as the block start.
  m_noteOnOffset = offset > 0 ? offset : 0;
  m_releaseFrame = -1;
  m_fadeFrame = -1;
  m_fadeFramesLeft = 0;
  m_fadeStep = 0.0;
  m_samplesSinceNoteOn = 0;
  m_declickStep = 0;
  m_framePosition = 0;
  ResetPhases();
  std::fill(m_layerStore.begin(), m_layerStore.end(), 0.0);
  m_clickLayerSilent = true;
  UpdatePitch(1.0);
  for (Modulator& lfo : m_lfo) lfo.ResetState();
  m_fm.ResetState();
  for (OscFilterUnit& f : m_filter) f.ResetFilters();
  // Velocity 127 gives 1.0, 64 about 0.504.
  m_velocity = velocity / 127.0;
}

void Note::Release() {
  // The envelopes step in Render, once per block; the release waits there for its own frame, so
  // a note lasts as long whatever the host's block size. A second note off keeps the first.
  if (m_releaseFrame < 0) m_releaseFrame = static_cast<int>(m_noteOnOffset + m_framePosition);
}

void Note::ReleaseEnvelopes() {
  m_volumeEnvelope.Release();
  m_filterEnvelope.Release();
  // Clears the pending release so Release may record a new frame.
  m_releaseFrame = -1;
}

void Note::FadeOut() {
  // Like a note off, it waits in Render for its own frame; a fade under way goes on as it is.
  if (!IsFadingOut()) m_fadeFrame = static_cast<int>(m_noteOnOffset + m_framePosition);
}

void Note::StartFade() {
  // A fade lasts at least one frame, and a step of 1/frames brings the gain from 1 to 0 in exactly
  // that many frames.
  const double frames = std::max(1.0, std::floor(kFadeOutSeconds * m_sampleRateHz));
  m_fadeFrame = -1;
  m_fadeFramesLeft = static_cast<int>(frames);
  m_fadeStep = 1.0 / frames;
}

void Note::ResetPhases() {
  m_subPhase = 0.0;
  m_chirpPhase = 0.0;
}

void Note::SetOscillatorWaveform(int oscillator, double v) {
  const int k = Index(oscillator);
  Oscillator& osc = m_osc[k];
  const int w = WaveformNumberFromValue(v);
  osc.waveform = w;
  // Waveform numbers below kPolyBlepWaveformCount use PolyBLEP shapes; higher ones read
  // wavetables, which need the binding below.
  osc.polyBlep = w < kPolyBlepWaveformCount;
  if (osc.polyBlep) {
    const PolyBlepWaveform& shape = kPolyBlepWaveforms[w];
    for (PolyBLEP& b : osc.blep) {
      b.SetShape(shape.shape);
      b.SetPulseWidth(shape.pulseWidth);
      b.SetOutputOffset(shape.outputOffset);
    }
  } else {
    BindWaveTables(k);
  }
  osc.noiseMode = w == WaveformProvider::kWhiteNoise
                      ? kNoiseWhite
                      : (w == WaveformProvider::kPinkNoise ? kNoisePink : kNoiseNone);
}

void Note::SetPitchFactor(int oscillator, double factor) {
  m_osc[Index(oscillator)].pitchFactor = factor;
}

void Note::SetTuneFactor(int oscillator, double factor) {
  m_osc[Index(oscillator)].tuneFactor = factor;
}

void Note::SetFilterTypeLeft(int oscillator, double v) {
  m_filter[Index(oscillator)].SetTypeLeft(v);
}

void Note::SetFilterTypeRight(int oscillator, double v) {
  m_filter[Index(oscillator)].SetTypeRight(v);
}

void Note::SetUnisonCopies(std::uint16_t copies) {
  // Copies are limited to 1 through kMaxUnisonCopies.
  m_unisonCopies = copies < 1 ? 1 : (copies > kMaxUnisonCopies ? kMaxUnisonCopies : copies);
}

void Note::SetUnisonDetune(double amount) {
  m_unisonDetune = amount;
  // The divisor is kept with the amount; an amount of 0 gives a divisor of exactly 1.
  m_detuneDivisor = 1.0 / (1.0 + kSemitoneStep * amount);
}

void Note::SetLfoWaveform(int lfo, double v) {
  // The menu index is used as the polarity. Index 4 matches no polarity case, so it plays the
  // whole sine, inverted by a scale of -1.
  const double w = std::floor(4.0 * v + 0.5);
  const int mode = w >= 0.0 && w <= 4.0 ? static_cast<int>(w) : 0;
  Modulator& m = m_lfo[Index(lfo)];
  m.SetShape(Modulator::kShapeSine);
  m.SetPolarity(mode);
  m.SetScale(mode == 4 ? -1.0 : 1.0);
}

void Note::SetLfoRate(int lfo, double v) { m_lfo[Index(lfo)].SetNormalisedRate(v); }

void Note::ApplyGlobalTranspose() {
  const double* v = Values();
  // Only the base frequency is kept, so a new transpose ratio applies without a new note on. The
  // FM rate follows it.
  m_transposedFrequencyHz = (v ? v[ProgramSlot::kTransposeRatio] : 1.0) * m_baseFrequencyHz;
  m_fm.SetRateHz(m_transposedFrequencyHz);
}

}  // namespace Quarnholt

std::string NoteModeName(int mode) {
  // The kick modes name the frequency they play.
  char text[48];
  // Kick modes print the frequency BaseFrequencyFor gives with one decimal: mode 3 reads "39.2Hz"
  // after its name.
  switch (mode) {
    case 1:
      return "Octave Down";
    case 2:
      return "Octave Up";
    case 3:
    case 4:
    case 5:
    case 6:
    case 7: {
      static const char* const kKicks[] = {"Low Kick", "Mid Kick", "Electronic Kick", "High Kick", "Drum Body"};
      std::snprintf(text, sizeof text, "%s %3.1fHz", kKicks[mode - Quarnholt::Note::kModeLowKick],
                    Quarnholt::Note::BaseFrequencyFor(mode, 0));
      return text;
    }
    case 8:
      return "Arp. Dur Up 1/16";
    case 9:
      return "Arp. Moll Up 1/16";
    default:
      return "Standard MIDI";
  }
}

