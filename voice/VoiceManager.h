// The 64 voices and what stands between them and the MIDI receiver: a note on takes the lowest
// free voice (or is dropped when all are busy), a note off releases every voice playing the note,
// pitch bends are smoothed into the bend ratio all voices read, all sound off fades every voice
// out, and the all-voice setters push one derived parameter value into every voice.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/StereoBuffer.h"
#include "platform/dsp/OnePole.h"
#include "voice/Note.h"
#include "voice/NoteChunk.h"
#include "voice/NotePieces.h"

class MidiReceiver;

class VoiceManager {
 public:
  static constexpr int kVoiceCount = 64;
  static constexpr int kPendingEventCount = 8;
  static constexpr int kPitchBendKind = 14;
  static constexpr double kSemitoneRatio = 1.0594630943592953;  // 2^(1/12)
  static constexpr double kDefaultBendRangeSemitones = 2.0;

  struct PendingEvent {
    bool free = true;
    std::uint32_t framesToWait = 0;
    int kind = 0;
    double value = 0.0;
  };

  // 64 idle voices; bend smoother at rest (target and state 1.0); all event slots free.
  VoiceManager();
  ~VoiceManager();
  VoiceManager(const VoiceManager&) = delete;
  VoiceManager& operator=(const VoiceManager&) = delete;

  // All pending events forgotten (construction and engine reset).
  void ResetEvents();
  // Hands every voice the plug-in's pointers. Without a bend-ratio field the voices read one the
  // manager keeps itself.
  void SetPlugin(const Quarnholt::VoiceContext& context);
  KromVelto* Plugin() const { return m_context.plugin; }

  // ---- The receiver's listeners.
  void OnNoteOn(int note, int velocity, int offset);
  void OnNoteOff(int note);
  // Delivered at its own frame; takes effect in that frame's Tick.
  void OnPitchBend(int offset, double value);
  // All sound off: every sounding voice fades out from the current frame (Note::FadeOut).
  void OnAllSoundOff();
  // Registers the three listeners above and a controller listener that takes all sound off
  // (the receiver has already ended the held keys) and ignores every other controller.
  void Listen(MidiReceiver& receiver);

  // One frame: due pitch bends, every sounding voice's Tick, then the bend smoother. Returns the
  // number of sounding voices.
  int Tick();

  // One block, after the frame loop: every sounding voice renders, in voice order (arguments as
  // Quarnholt::Note::Render). Voices that start at the same frame go in groups of up to
  // kRenderGroup whose filter units fit the lanes, piece by piece, with all their oscillators'
  // filters side by side in lanes: the same numbers as one voice after the other.
  void Render(StereoBuffer& voiceSum, double* subLayer, double* volumeEnvelopeSum,
              double* filterEnvelopeSum, double* scopeFeed, int frames);

  // ---- Engine reset (never from the audio path).
  void SetSampleRate(double hz);
  void SetBlockSize(int frames);

  // ---- All-voice setters of the parameter application.
  void SetLfoWaveform(int lfo, double v);
  void SetLfoRate(int lfo, double v);
  void SetVolumeDecay(double v);
  void SetVolumeRelease(double v);
  void SetFilterDecay(double v);
  void SetFilterRelease(double v);
  void SetUnisonDetune(double v);
  void ApplyGlobalTranspose();

  // Direct access sees every frame ticked so far, and may start a voice: the list of sounding
  // voices is made again.
  Quarnholt::Note& Voice(int index) {
    TickWaitingFrames();
    m_soundingKnown = false;
    return m_voices[index];
  }
  const Quarnholt::Note& Voice(int index) const {
    const_cast<VoiceManager*>(this)->TickWaitingFrames();
    return m_voices[index];
  }
  int SoundingVoiceCount() const;

  // Every voice ticks alone, never side by side with others (for the tests: both must give the
  // same numbers). Not for the audio thread.
  static void TickVoiceByVoice(bool alone);
  // Every sounding voice ticks frame by frame, all of them in each frame: the plain order of the
  // shared generator's draws (for the tests: the stretches must give the same numbers and leave
  // the generator in the same state). Not for the audio thread.
  static void TickFrameByFrame(bool frameByFrame);

  double BendTarget() const { return m_bendTarget; }
  double BendState() const { return m_bendState; }
  const PendingEvent& Pending(int slot) const { return m_pending[slot]; }

  // The editor's note-frequency text, "%4.2fHz [%s]" with the note's name, e.g. note 60 at
  // 523.25 Hz gives "523.25Hz [C5]". For the editor's thread.
  static std::string NoteFrequencyText(double frequencyHz, int note);
  // "C5" for note 60: name by note mod 12, octave note / 12.
  static std::string NoteName(int note);

 private:
  static void NoteOnListener(void* object, int note, int velocity, int offset);
  static void NoteOffListener(void* object, int note, int velocity);
  static void PitchBendListener(void* object, int offset, double value);
  static void ControlChangeListener(void* object, int offset, int controller, double value);

  // The sounding voices in ascending order, so that the frame loop visits only those. A voice
  // starts only at a note on and stops only while it renders: the list is made again after each.
  void ListSoundingVoices();
  // Tick keeps the frames' bend ratios and ticks the voices later, each through the stretch of
  // frames at once, with its state in registers and cache rather than visiting 64 voices every
  // frame. Anything that starts, stops or reads a voice first ticks the waiting frames. Voices
  // that play noise draw from their own places in the shared generator's sequence, so the draws
  // keep the frame-by-frame order; where a voice's draws per frame would change within the
  // stretch, every voice goes frame by frame.
  void TickWaitingFrames();
  // Hands every sounding voice that draws noise its place in the stretch's draws and moves the
  // shared generator past them; false, with nothing done, where the voices must go frame by
  // frame.
  bool HandOutNoiseDraws(int frames);
  static constexpr int kMaxWaitingFrames = 256;
  double m_waitingBendRatios[kMaxWaitingFrames] = {};
  int m_waitingFrames = 0;
  bool m_waitingBendSteady = true;  // every waiting frame has the first one's bend ratio
  // Voices tick in groups (Note::TickFramesTogether), each with its plan: made once (about
  // 130 KB), so the audio thread's stack need not hold them.
  static constexpr int kTickGroup = 4;
  std::unique_ptr<Quarnholt::Note::TickPlan[]> m_tickPlans;

  // A group takes voices while their filter units fit the lanes: four of three oscillators, six
  // of two (or of one).
  static constexpr int kRenderGroup = Quarnholt::OscFilterLanes::kMaxUnits / 2;
  struct RenderTargets {
    StereoBuffer* voiceSum;
    double* subLayer;
    double* volumeEnvelopeSum;
    double* filterEnvelopeSum;
    double* scopeFeed;
  };
  // The pieces and lanes of a group (about 150 KB): made once, so the audio thread's stack need
  // not hold them.
  struct GroupScratch {
    Quarnholt::Note::Piece pieces[kRenderGroup];
    Quarnholt::OscFilterLanes lanes;
  };
  std::unique_ptr<GroupScratch> m_groupScratch;
  // Renders the voices listed in m_group (BeginPieces done, all with the same first frame).
  void RenderGroup(const RenderTargets& targets, int first, int end, GroupScratch& scratch);
  bool m_feedsScope[kVoiceCount] = {};
  int m_group[kRenderGroup] = {};
  int m_groupCount = 0;
  int m_groupUnits = 0;  // the filter units of the voices in m_group

  Quarnholt::Note m_voices[kVoiceCount];
  std::uint8_t m_sounding[kVoiceCount] = {};
  int m_soundingCount = 0;
  bool m_soundingKnown = false;
  Quarnholt::VoiceContext m_context;
  PendingEvent m_pending[kPendingEventCount];
  int m_pendingCount = 0;  // slots in use
  double m_bendTarget = 1.0;
  double m_bendA = Quarnholt::kSmoothingPole;
  double m_bendB = 1.0 - Quarnholt::kSmoothingPole;
  double m_bendState = 1.0;
  double m_ownBendRatio = 1.0;  // read by the voices when the plug-in gives no field
};
