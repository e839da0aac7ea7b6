// One voice: three oscillators (PolyBLEP shapes, wavetables or noise, one or two unison copies
// each), a sine sub-oscillator and a click transient, shaped by a volume and a filter envelope,
// filtered per oscillator and panned. The work is split in two: Tick makes one frame of raw layer
// samples and follows MIDI timing frame by frame; Render runs once per block and does the
// expensive part (LFOs, saturation, filters, envelopes, panning) over the whole block.
//
// Parameter values are read live from the plug-in's current ProgramValues; only derived values
// (pitch and tune factors, waveforms, LFO settings, envelope times, unison) are pushed in through
// the setters.
//
// The code goes by phase: set-up, note events and setters here (Note.cpp); the per-frame tick in
// NoteTick.h/.cpp; Tick's stretches of frames in lanes in NoteChunk.h/.cpp; Render's pieces in
// NotePieces.h/.cpp, whose last step is PieceMix; the click layer's tables in ClickTransients.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ParameterIds.h"
#include "base/ProgramValues.h"
#include "base/Random.h"
#include "base/StereoBuffer.h"
#include "effects/AudioProcessingUnit.h"
#include "platform/dsp/OnePole.h"
#include "voice/AdsrEnvelope.h"
#include "voice/FmModulator.h"
#include "voice/Modulator.h"
#include "voice/OscFilterLanes.h"
#include "voice/PolyBLEP.h"
#include "voice/WaveTableOscillator.h"

class KromVelto;

namespace Quarnholt {

class PitchEnvelope;
class WaveformProvider;

// What the voices need from the plug-in, handed in once by VoiceManager::SetPlugin. Keeping it to
// these pointers lets the voice engine live without the whole plug-in object.
struct VoiceContext {
  KromVelto* plugin = nullptr;            // passed back to the hooks; never dereferenced here
  const ProgramValues* values = nullptr;  // the current values, read live, never copied
  double* bendRatio = nullptr;  // written by VoiceManager::Tick every frame, read by every voice
  const double* pitchBendRangeSemitones = nullptr;
  const PitchEnvelope* pitchEnvelope = nullptr;  // shared by all voices
  const WaveformProvider* waveforms = nullptr;
  // Host tempo in beats per minute, 0 when the host gives no time information; asked at every
  // note on for the arpeggio.
  double (*hostTempo)(KromVelto* plugin) = nullptr;
  // Called on the audio thread for every note that found a voice, with the note's frequency
  // (base frequency x global transpose ratio). It must only leave the values for the editor
  // (atomic stores); formatting and drawing belong to the editor's thread.
  void (*noteStarted)(KromVelto* plugin, int note, double frequencyHz) = nullptr;
};

class Note final : public AudioProcessingUnit {
 public:
  static constexpr int kOscillatorCount = 3;
  static constexpr int kLayerCount = 5;  // oscillators 1-3, sub-oscillator, click
  static constexpr int kSubLayer = 3;
  static constexpr int kClickLayer = 4;
  static constexpr int kDeclickSteps = 16;
  static constexpr double kFadeOutSeconds = 0.005;
  static constexpr int kScopeFeedWidth = 5;  // doubles per frame of the scope feed
  static constexpr int kMaxUnisonCopies = 2;

  static constexpr int kNoiseNone = 0;
  static constexpr int kNoiseWhite = 1;
  static constexpr int kNoisePink = 2;

  static constexpr int kModeStandard = 0;
  static constexpr int kModeOctaveDown = 1;
  static constexpr int kModeOctaveUp = 2;
  static constexpr int kModeLowKick = 3;
  static constexpr int kModeDrumBody = 7;
  static constexpr int kModeArpMajor = 8;
  static constexpr int kModeArpMinor = 9;

  static constexpr double kSemitoneStep = 0.05946309435929531;  // 2^(1/12) - 1
  static constexpr double kFmScale = 0.7135571323115437;
  static constexpr double kArpBeatFraction = 0.0625;  // a sixteenth note per step
  static constexpr double kArpFallbackTempo = 120.0;  // beats per minute when the host gives none

  // The record slots the voices read, named once in base/ParameterIds.h; oscillator n's slot is
  // its oscillator 1 slot + n * kOscillatorStride.
  struct Slot {
    using Row = ParameterIndex::OscillatorRow;
    static constexpr int kOscillatorStride = ParameterIndex::kOscillatorRowCount;
    static constexpr int kOnOff = ProgramSlot::OscillatorSlot(0, Row::kOnOff);
    static constexpr int kWaveform = ProgramSlot::OscillatorSlot(0, Row::kWaveform);
    static constexpr int kStartPhase = ProgramSlot::OscillatorSlot(0, Row::kStartPhase);
    static constexpr int kVolume = ProgramSlot::OscillatorSlot(0, Row::kVolume);
    static constexpr int kSaturation = ProgramSlot::OscillatorSlot(0, Row::kSaturation);
    static constexpr int kPan = ProgramSlot::OscillatorSlot(0, Row::kPan);
    static constexpr int kFilterBalance = ProgramSlot::OscillatorSlot(0, Row::kFilterBalance);
    static constexpr int kFilterCutoff = ProgramSlot::OscillatorSlot(0, Row::kFilterCutoff);
    static constexpr int kFilterResonance = ProgramSlot::OscillatorSlot(0, Row::kFilterResonance);
    static constexpr int kLfoToVolume = ProgramSlot::OscillatorSlot(0, Row::kLfoToVolume);
    static constexpr int kLfoToTune = ProgramSlot::OscillatorSlot(0, Row::kLfoToTune);
    static constexpr int kLfoToFilter = ProgramSlot::OscillatorSlot(0, Row::kLfoToFilter);
    // the four LFO amounts are kLfoToVolume..kLfoToPan
    static constexpr int kLfoToPan = ProgramSlot::OscillatorSlot(0, Row::kLfoToPan);
    static constexpr int kVolumeEnvelopeVelocity = ProgramSlot::SlotOf(ParameterIndex::kVolumeEnvelopeVelocity);
    static constexpr int kVolumeEnvelopeAmount = ProgramSlot::SlotOf(ParameterIndex::kVolumeEnvelopeAmount);
    static constexpr int kFilterEnvelopeVelocity = ProgramSlot::SlotOf(ParameterIndex::kFilterEnvelopeVelocity);
    static constexpr int kFilterEnvelopeAmount = ProgramSlot::SlotOf(ParameterIndex::kFilterEnvelopeAmount);
    static constexpr int kSubAmount = ProgramSlot::SlotOf(ParameterIndex::kSubOscAmount);
    static constexpr int kSubToFm = ProgramSlot::SlotOf(ParameterIndex::kSubOscToFm);
    static constexpr int kSubClick = ProgramSlot::SlotOf(ParameterIndex::kSubOscClick);
    static constexpr int kNoteMode = ProgramSlot::SlotOf(ParameterIndex::kNoteTransposeMode);
  };
  // The voices read the four LFO amounts as one run of slots.
  static_assert(Slot::kLfoToTune == Slot::kLfoToVolume + 1 && Slot::kLfoToPan == Slot::kLfoToVolume + 3);

  Note();
  ~Note() override;
  Note(const Note&) = delete;
  Note& operator=(const Note&) = delete;

  // Construction state: filters initialised, smoothers 0.9777/0.0223, factors 1, LFO depth 1
  // and range 20 Hz, LFO and FM outputs and phases 0, velocity 1, envelopes idle, counters 0.
  void Reset();

  // Sample rate of the voice and of everything in it; a sounding note keeps its pitch.
  void SetSampleRate(double hz) override;
  // Sizes the five layer buffers (cleared) to frames when that differs from the current size.
  // Never called from the audio path.
  void SetBlockSize(int frames);
  // The plug-in's pointers (VoiceManager::SetPlugin); also re-binds the chosen wavetables.
  void SetContext(const VoiceContext& context);

  // Base frequency, start phases and arpeggio of a note; does nothing unless both envelopes are
  // idle.
  void NoteOn(int note);
  // A note on as the voice manager gives it to a free voice: NoteOn, both envelopes from level 0
  // in attack, per-note counters, phases, layers, LFO, FM and filter states cleared, velocity
  // factor = velocity / 127. offset is the note's frame in the current block.
  void Trigger(int note, int velocity, int offset);
  // Note off at the current frame of the block: both envelopes that are not idle go into release
  // when Render reaches that frame.
  void Release();
  // All sound off at the current frame of the block: from that frame the voice's output falls in
  // a straight line to silence over kFadeOutSeconds (a few ms: short, but no click), then both
  // envelopes stop and the voice is free. A note off still releases the envelopes meanwhile.
  void FadeOut();
  bool IsFadingOut() const { return m_fadeFrame >= 0 || m_fadeStep > 0.0; }
  // Sub-oscillator phase and click chirp phase to 0.
  void ResetPhases();

  // One frame of raw layer samples, then the frequencies for the next frame.
  void Tick();
  // Tick for `frames` frames in a row, frame f with the bend ratio bendRatios[f] instead of the
  // shared field's: the voice manager runs a voice through a stretch of frames at once. Steady
  // says every ratio equals the first (and none is NaN), which spares the pitch pass.
  void TickFrames(const double* bendRatios, int frames, bool steadyBend = false);
  // A stretch of ticks between its set-up and its values (voice/NoteChunk.h).
  struct TickPlan;
  // TickFrames for `count` voices at once, with a plan each: where all of them have the same
  // number of steady chains, their phase recurrences run side by side, one voice to a lane
  // (count must be OscillatorRun::AcrossLanes()); the same numbers as each voice's TickFrames.
  static void TickFramesTogether(Note* const* voices, int count, const double* bendRatios,
                                 int frames, bool steadyBend, TickPlan* plans);
  // Noise: ticked frame by frame, the voices draw from the shared generator in turn, each frame
  // every voice's draws (white noise one, pink three, oscillator by oscillator). The voice
  // manager keeps that sequence when the voices tick through a stretch each at once: it asks
  // every voice its draws per frame over the stretch (-1 where that count would change within
  // it: frames past the block's end write and draw nothing) and hands each its place in the
  // sequence: the shared generator's state before the voice's first draw of the first frame,
  // and the jump over one frame's draws of all voices. Without such a place for the frames it
  // ticks, a voice that draws goes frame by frame and draws from the shared generator; with one,
  // its frames keep to it whether they go in chunks or frame by frame.
  int NoiseDrawsPerFrame(int frames) const;
  void SetNoiseDraws(std::uint32_t state, RandomJump frameDraws, int frames) {
    m_noiseDraws = {state, frameDraws, frames};
  }
  // Frequencies of every oscillator copy and the sub-oscillator for the next frame, with the
  // pitch envelope's factor.
  void UpdatePitch(double pitchFactor);
  // Shapes the block's layers and adds them to the plug-in's buffers. The voice sum gets the
  // stereo oscillators and the click; subLayer the sub-oscillator; the envelope sums one value
  // per frame; the scope feed (kScopeFeedWidth doubles per frame) the three LFO outputs, written
  // rather than added (0 for an oscillator that is off, or whose four LFO amounts are all 0: such
  // an LFO only moves its phase on, so it resumes in step once an amount is set). The last four may be null. In the note's first block, nothing is done
  // before the note's own frame.
  void Render(StereoBuffer& voiceSum, double* subLayer, double* volumeEnvelopeSum,
              double* filterEnvelopeSum, double* scopeFeed, int frames);

  // Render's work piece by piece, for a caller that runs the filters of several voices together
  // (the voice manager): when RendersInPieces, BeginPieces sets the block up and answers its
  // first frame; then for each piece of at most kPieceFrames frames from there, PreparePiece
  // (envelopes, LFOs, saturation, cutoffs; the voice's filters join the lanes), the lanes run,
  // FinishPiece (cross-fades, panning, the sums into the plug-in's buffers); then EndPieces.
  // The same numbers as Render, which does just this for one voice.
  static constexpr int kPieceFrames = OscFilterLanes::kMaxFrames;
  struct Piece;  // a piece's scratch (voice/NotePieces.h)
  // False where the block needs none of that (no values, no frames, a voice held silent): Render
  // then does it all.
  bool RendersInPieces(const StereoBuffer& voiceSum, int frames) const;
  int BeginPieces(const StereoBuffer& voiceSum, int frames);
  // The first frame BeginPieces will answer.
  int PieceFirstFrame(const StereoBuffer& voiceSum, int frames) const {
    if (frames > static_cast<int>(m_blockSize)) frames = static_cast<int>(m_blockSize);
    if (frames > voiceSum.size) frames = voiceSum.size;
    return m_noteOnOffset < frames ? m_noteOnOffset : frames;
  }
  // The frames BeginPieces limited the block to.
  int PieceBlockFrames() const { return m_block.frames; }
  // The filter units (one per oscillator on) that PreparePiece adds to the lanes.
  int PieceFilterUnits() const { return m_block.activeCount; }
  void PreparePiece(int start, int count, Piece& piece, OscFilterLanes& lanes);
  void FinishPiece(int start, int count, const Piece& piece, StereoBuffer& voiceSum,
                   double* subLayer, double* volumeEnvelopeSum, double* filterEnvelopeSum,
                   double* scopeFeed);
  void EndPieces();

  // ---- Setters of the parameter application (oscillator 1-3).
  // Waveform number from the parameter value (clamped to 0..40): 0-5 PolyBLEP shapes, 8 white
  // and 9 pink noise, any other the provider's wavetable set.
  void SetOscillatorWaveform(int oscillator, double v);
  void SetPitchFactor(int oscillator, double factor);
  void SetTuneFactor(int oscillator, double factor);
  void SetFilterTypeLeft(int oscillator, double v);
  void SetFilterTypeRight(int oscillator, double v);
  // 1 or 2 copies per oscillator; other values are limited to that range.
  void SetUnisonCopies(std::uint16_t copies);
  // 0..1: copy B plays its frequency / (1 + (2^(1/12) - 1) x amount).
  void SetUnisonDetune(double amount);
  void SetFmDepth(double depth) { m_fm.SetDepth(depth); }
  // LFO 1-3: w = floor(4v + 0.5) -> sine, polarity mode w, inverted for w = 4.
  void SetLfoWaveform(int lfo, double v);
  // LFO 1-3: normalised rate v of the 20 Hz range.
  void SetLfoRate(int lfo, double v);
  // Transposed frequency and FM rate follow the global transpose ratio (slot 160).
  void ApplyGlobalTranspose();

  AdsrEnvelope& VolumeEnvelope() { return m_volumeEnvelope; }
  AdsrEnvelope& FilterEnvelope() { return m_filterEnvelope; }
  const AdsrEnvelope& VolumeEnvelope() const { return m_volumeEnvelope; }
  const AdsrEnvelope& FilterEnvelope() const { return m_filterEnvelope; }
  Modulator& Lfo(int lfo) { return m_lfo[Index(lfo)]; }
  const Modulator& Lfo(int lfo) const { return m_lfo[Index(lfo)]; }
  FmModulator& Fm() { return m_fm; }
  OscFilterUnit& FilterUnit(int oscillator) { return m_filter[Index(oscillator)]; }

  // ---- State, for the voice manager and the tests.
  // Sounding while either envelope is not idle; free when both are.
  bool IsSounding() const { return !m_volumeEnvelope.IsIdle() || !m_filterEnvelope.IsIdle(); }
  int NoteNumber() const { return m_note; }
  int NoteMode() const { return m_noteMode; }
  double BaseFrequency() const { return m_baseFrequencyHz; }
  double TransposedFrequency() const { return m_transposedFrequencyHz; }
  double Velocity() const { return m_velocity; }
  int NoteOnOffset() const { return m_noteOnOffset; }
  std::uint32_t SamplesSinceNoteOn() const { return m_samplesSinceNoteOn; }
  std::uint32_t DeclickStep() const { return m_declickStep; }
  int BlockSize() const { return static_cast<int>(m_blockSize); }
  std::uint16_t UnisonCopies() const { return m_unisonCopies; }
  double UnisonDetune() const { return m_unisonDetune; }
  double SubPhase() const { return m_subPhase; }
  int Waveform(int oscillator) const { return m_osc[Index(oscillator)].waveform; }
  int NoiseMode(int oscillator) const { return m_osc[Index(oscillator)].noiseMode; }
  bool UsesPolyBlep(int oscillator) const { return m_osc[Index(oscillator)].polyBlep; }
  double PitchFactor(int oscillator) const { return m_osc[Index(oscillator)].pitchFactor; }
  double TuneFactor(int oscillator) const { return m_osc[Index(oscillator)].tuneFactor; }
  const PolyBLEP& Blep(int oscillator, int copy) const {
    return m_osc[Index(oscillator)].blep[copy & 1];
  }
  const WaveTableOscillator& Table(int oscillator, int copy) const {
    return m_osc[Index(oscillator)].table[copy & 1];
  }
  // Raw layer samples of the current block (kLayerCount layers of BlockSize() doubles).
  const double* Layer(int layer) const { return m_layer[layer]; }
  std::uint32_t ArpStepLength() const { return m_arpStepLength; }
  double ArpGlide() const { return m_arpGlide; }
  double ChirpLengthSamples() const { return m_chirpLength; }
  double ChirpStartDelaySamples() const { return m_chirpStartDelay; }

  // ---- Pure helpers.
  // floor(9v + 0.5); values outside 0..9 and NaN give the standard mode 0.
  static int NoteModeFromValue(double v);
  // Base frequency of a note in a note mode (Hz); kick modes ignore the note.
  static double BaseFrequencyFor(int mode, int note);
  // Start phase of a start-phase value: value - 0.5 wrapped into [0, 1) (0.5 gives 0).
  static double StartPhaseFor(double value);
  // Arpeggio step in samples: a sixteenth at the tempo (120 BPM when it is not above 0), at
  // least one sample.
  static std::uint32_t ArpStepSamples(double tempoBpm, double sampleRateHz);
  // One draw: from the voice's place in a stretch's draws (advanced), or without one from the
  // shared generator.
  static int DrawNoise(std::uint32_t* place);
  // One pink-noise sample from three such draws, on a state of three doubles.
  static double PinkNoise(double state[3], std::uint32_t* place);
  // The noise samples of given draws (0..kRandomMax): white from one, pink from three in order.
  static double WhiteNoiseOf(int draw) {
    return 2.0 * draw / static_cast<double>(kRandomMax) - 1.0;
  }
  static double PinkNoiseOf(double state[3], int draw1, int draw2, int draw3);
  // The declick ramp (kDeclickSteps entries, 0 up to 1).
  static const double* DeclickRamp();
  // atan(x) within 1e-10 of std::atan, for the saturation: the library call was the largest
  // single cost of a voice. NaN stays NaN, infinities give +-pi/2.
  static double Arctangent(double x);
  // Arctangent of x[0..frames), two at a time: the same numbers.
  static void ArctangentRun(const double* x, double* out, int frames);

 private:
  // Smoothers of 0.9777: the voices' held stretches have always been found by comparing values.
  using OnePole = Quarnholt::OnePole<SettledTest::kEqualValue>;

  struct Oscillator {
    PolyBLEP blep[kMaxUnisonCopies];
    WaveTableOscillator table[kMaxUnisonCopies];
    double pitchFactor = 1.0;
    double tuneFactor = 1.0;
    double pink[3] = {0.0, 0.0, 0.0};
    OnePole volume;
    OnePole pan;
    OnePole saturation;
    int waveform = 1;
    int noiseMode = kNoiseNone;
    bool polyBlep = true;
  };

  // Oscillator or LFO number 1-3 to an array index; other numbers are limited to that range.
  static int Index(int oneBased) { return oneBased <= 1 ? 0 : (oneBased >= 3 ? 2 : 1); }
  const double* Values() const { return m_values ? m_values->slots : nullptr; }
  double GenerateOscillator(Oscillator& osc, std::uint32_t* place);
  // The oscillator's draws in each frame it generates: 0, or 1 (white) or 3 (pink) where it is
  // on (o: its slots) and plays noise.
  static int NoiseDrawsOf(const Oscillator& osc, const double* o) {
    if (osc.noiseMode == kNoiseNone || !(o[Slot::kOnOff] > 0.5 && o[Slot::kVolume] > 0.0)) return 0;
    return osc.noiseMode == kNoiseWhite ? 1 : 3;
  }
  int NoiseDrawsOfFrame(const double* v) const {
    return NoiseDrawsOf(m_osc[0], v) + NoiseDrawsOf(m_osc[1], v + Slot::kOscillatorStride) +
           NoiseDrawsOf(m_osc[2], v + 2 * Slot::kOscillatorStride);
  }
  void TickWithBend(double bendRatio);
  // Up to kTickChunk frames oscillator by oscillator; false, with nothing done, where the
  // frames must go one by one (a voice held silent or stopped, noise without its place in the
  // draws, the end of the layers).
  bool TickChunk(const double* bendRatios, int frames, bool steadyBend);
  // TickChunk's three steps: everything up to the phase recurrences (false, with nothing done,
  // where it would answer false), the recurrences, and the values from the phases.
  bool BeginChunk(const double* bendRatios, int frames, bool steadyBend, TickPlan& plan);
  static void RunChunkPhases(TickPlan& plan);
  void FinishChunk(TickPlan& plan);
  static void SubLayer(bool sounding, const double* phases, int frames, double* out);
  // BeginChunk's steps, in its order: the click layer, the frames' pitch (the sub-oscillator's
  // chain or layer; at rest, one pitch for all frames), then each oscillator (its chains, or its
  // frames one by one through GenerateOscillator with their increments).
  struct ChunkPitch;
  void ClickChunk(double click, std::uint32_t index, int frames);
  void PitchChunk(const double* bendRatios, bool steadyBend, TickPlan& plan, ChunkPitch& pitch);
  // Whether the sub-oscillator got a chain; otherwise its phases before each frame are in
  // subPhase.
  bool RestingPitchChunk(const double* bendRatios, bool steadyBend, double pitchFactor,
                         TickPlan& plan, ChunkPitch& pitch, double* subPhase);
  // The frames' pitch where the FM or the pitch envelope moves (no arpeggio): StepPitch's numbers.
  void MovingPitchChunk(const double* bendRatios, TickPlan& plan, ChunkPitch& pitch,
                        double* subPhase);
  void OscillatorChunk(int k, TickPlan& plan, ChunkPitch& pitch);
  // The noise oscillators' layers of a chunk, from the voice's place in the draws.
  void NoiseChunk(const double* v, std::uint32_t index, int frames);
  // Whether the oscillator's copies keep to the lanes' ranges through the chunk, from their
  // first increments and the bounds of the scales.
  bool CopiesFitLanes(const Oscillator& osc, double lfoTune, const ChunkPitch& pitch,
                      double firstA, double firstB, int copies) const;
  void GenerateFrames(Oscillator& osc, const double* a, const double* b, double* out, int frames);
  void UpdatePitchWithBend(double pitchFactor, double bendRatio);
  // The frame's pitch: the FM and arpeggio steps and the sub-oscillator's phase; returns the
  // oscillators' common increment scale.
  double StepPitch(double pitchFactor, double bendRatio);
  // One frame's increment scale and sub-oscillator step for the given arpeggio and FM factors:
  // StepPitch's formula, which the chunk planner takes as well.
  struct FramePitch {
    double scale;
    double sub;  // cycles per sample
  };
  FramePitch PitchOf(double pitchFactor, double bend, double arp, double fm) const;
  // x - floor(x), for the sub-oscillator's phase.
  static double Frac(double x);
  // The LFO's tune factor of oscillator k (1 when it has no tune amount).
  double LfoTune(int k) const;
  void SetIncrements(Oscillator& osc, double a) {
    const double b = a * m_detuneDivisor;
    osc.blep[0].SetIncrement(a);
    osc.blep[1].SetIncrement(b);
    osc.table[0].SetIncrement(a);
    osc.table[1].SetIncrement(b);
  }
  static constexpr int kTickChunk = 256;
  static constexpr double kArpGlideOnState = 0.442305198;
  static constexpr double kArpGlideOnTarget = 0.557694802;
  // The click layer's sample of the current frame; "Sub-Osc Click" a is above 0.
  double ClickSample(double a);
  // ClickSample's values for `frames` frames from the current one, into out; the chirp's phase
  // moves on as frame by frame, the count of samples since note on is left to the caller.
  void ClickRun(double a, int frames, double* out);
  void BindWaveTables(int k);
  void ReleaseEnvelopes();
  // The fade-out's gain through a piece's envelope levels as the sums get them (output, sub
  // layer, click, the envelope sums), from the fade's frame on.
  void FadePiece(int start, int count, Piece& piece);
  void StartFade();
  // Held at sustain 0 with level exactly 0: nothing can be heard until the voice is free again.
  bool IsHeldSilent() const {
    return m_volumeEnvelope.Stage() == AdsrEnvelope::kSustain && m_volumeEnvelope.Level() == 0.0 &&
           m_volumeEnvelope.Sustain() == 0.0;
  }

  // Per-block copies of an oscillator's values: they cannot change while a block renders.
  struct Active {
    Oscillator* osc;
    OscFilterUnit* filter;
    Modulator* lfo;
    const double* layer;
    int index;
    double volume, saturation, pan, lfoToPan, balance, cutoff, resonance, lfoToVolume, lfoToFilter;
    bool declicked;
    bool lfoHeard;  // some LFO amount is not 0; otherwise the LFO only keeps its phase moving
  };
  struct Block {
    int first = 0;
    int frames = 0;
    int releaseFrame = -1;
    int fadeFrame = -1;
    double volumeScale = 0.0;
    double filterScale = 0.0;
    Active active[kOscillatorCount];
    int activeCount = 0;
  };

  Oscillator m_osc[kOscillatorCount];
  Block m_block;
  std::uint16_t m_unisonCopies = 1;
  double m_unisonDetune = 0.0;
  double m_detuneDivisor = 1.0;  // 1 / (1 + c x detune): copy B's frequency factor
  double m_subPhase = 0.0;       // cycles, 0..1

  AdsrEnvelope m_volumeEnvelope{"Volume Envelope"};
  AdsrEnvelope m_filterEnvelope{"Filter Envelope"};

  int m_note = -1;
  int m_noteOnOffset = 0;  // frame of the note on in its first block, 0 afterwards
  std::uint32_t m_samplesSinceNoteOn = 0;
  std::uint32_t m_declickStep = 0;    // 0..16
  std::uint32_t m_framePosition = 0;  // frames of the current block since its start (or the note)
  int m_releaseFrame = -1;            // frame of a note off waiting for Render; -1 for none
  int m_fadeFrame = -1;               // frame of an all sound off waiting for Render; -1 for none
  int m_fadeFramesLeft = 0;           // of the fade-out under way
  double m_fadeStep = 0.0;            // 1 / the fade-out's frames while fading out, 0 otherwise
  double m_velocity = 1.0;            // velocity / 127

  double m_transposedFrequencyHz = 0.0;
  double m_baseFrequencyHz = 0.0;
  double m_baseIncrement = 0.0;  // cycles per sample
  double m_inverseSampleRate = 1.0 / 44100.0;

  double m_chirpLength = 0.0;      // samples (200 ms)
  double m_chirpStartDelay = 0.0;  // samples (1 ms)
  double m_chirpPhase = 0.0;       // radians

  std::uint32_t m_blockSize = 0;     // frames per layer buffer
  std::vector<double> m_layerStore;  // kLayerCount x m_blockSize
  double* m_layer[kLayerCount] = {};
  bool m_clickLayerSilent = true;  // every sample of the click layer is +0

  struct NoiseDraws {
    std::uint32_t state = 0u;  // the shared generator's, before the voice's next frame's draws
    RandomJump frame;          // over one frame's draws of all voices
    int framesLeft = 0;        // of the stretch handed out
  };
  NoiseDraws m_noiseDraws;

  OscFilterUnit m_filter[kOscillatorCount];
  Modulator m_lfo[kOscillatorCount];
  FmModulator m_fm;

  VoiceContext m_context;
  const ProgramValues* m_values = nullptr;
  const double* m_bendRatio = nullptr;

  // Arpeggio: two chords of three ratios, one step per sixteenth with a short glide.
  const double* m_arpTable = nullptr;
  int m_noteMode = kModeStandard;
  int m_arpStepIndex = 0;             // 0..2
  std::uint32_t m_arpStepLength = 0;  // samples
  std::uint32_t m_arpNextStep = 0;    // samples since note on
  std::uint32_t m_arpCounter = 0;     // samples since note on
  double m_arpTarget = 1.0;
  double m_arpGlide = 1.0;

  const double* m_declickRamp = nullptr;
};

}  // namespace Quarnholt

// The note-mode menu's text for a mode (0-9); "Standard MIDI" for any other.
std::string NoteModeName(int mode);
