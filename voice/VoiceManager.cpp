/*
 * Holds a fixed array of Note voices, hands MIDI events to them, and defers their per-frame work.
 * Tick only applies bends that are due, smooths the bend ratio and records it for each frame in
 * which a voice sounds. TickWaitingFrames later ticks all recorded frames at once, so every event,
 * setting change and Render calls it first to keep the voices' frames in order. Batched ticks run
 * voices in groups across phase lanes, after HandOutNoiseDraws gives each voice its own place in
 * the shared random sequence. Render gathers voices that render in pieces over the same frame
 * range into groups whose oscillator and filter lanes run together.
 */
#include "voice/VoiceManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "base/Random.h"
#include "voice/MidiReceiver.h"
#include "voice/OscillatorRun.h"

using Quarnholt::Note;

namespace {
// VoiceManager::TickVoiceByVoice's and TickFrameByFrame's switches (tests only).
bool g_tickVoiceByVoice = false;
bool g_tickFrameByFrame = false;
}  // namespace

void VoiceManager::TickVoiceByVoice(bool alone) { g_tickVoiceByVoice = alone; }

void VoiceManager::TickFrameByFrame(bool frameByFrame) { g_tickFrameByFrame = frameByFrame; }

// One tick plan for each voice of a tick group, plus the render scratch, are allocated once here
// and left default-initialised.
VoiceManager::VoiceManager()
    : m_tickPlans(std::make_unique_for_overwrite<Note::TickPlan[]>(kTickGroup)),
      m_groupScratch(std::make_unique_for_overwrite<GroupScratch>()) {
  ResetEvents();
  // Until SetPlugin supplies storage, the bend ratio lives in the manager; Tick and
  // TickWaitingFrames reach it only through this pointer.
  m_context.bendRatio = &m_ownBendRatio;
  for (Note& voice : m_voices) voice.SetContext(m_context);
}

VoiceManager::~VoiceManager() = default;

void VoiceManager::ResetEvents() {
  for (PendingEvent& e : m_pending) e = PendingEvent{};
  m_pendingCount = 0;
}

void VoiceManager::SetPlugin(const Quarnholt::VoiceContext& context) {
  // Frames already counted tick under the old context before it changes.
  TickWaitingFrames();
  m_context = context;
  if (!m_context.bendRatio) m_context.bendRatio = &m_ownBendRatio;
  *m_context.bendRatio = m_bendState;
  for (Note& voice : m_voices) voice.SetContext(m_context);
}

void VoiceManager::OnNoteOn(int note, int velocity, int offset) {
  TickWaitingFrames();
  for (Note& voice : m_voices) {
    if (voice.IsSounding()) continue;
    voice.Trigger(note, velocity, offset);
    // The cached list of sounding voices is now stale.
    m_soundingKnown = false;
    if (m_context.noteStarted) {
      // The reported frequency is the base frequency times the transpose slot's ratio, or 1
      // without program values: 220 Hz at a ratio of 2 reports 440 Hz.
      const double ratio =
          m_context.values ? (*m_context.values)[ProgramSlot::kTransposeRatio] : 1.0;
      m_context.noteStarted(m_context.plugin, note, voice.BaseFrequency() * ratio);
    }
    return;
  }
  // All voices busy: the note is dropped.
}

void VoiceManager::OnNoteOff(int note) {
  TickWaitingFrames();
  // Every sounding voice on that note is released, so repeated note-ons of one key all end
  // together.
  for (Note& voice : m_voices)
    if (voice.IsSounding() && voice.NoteNumber() == note) voice.Release();
}

void VoiceManager::OnAllSoundOff() {
  TickWaitingFrames();
  for (Note& voice : m_voices)
    if (voice.IsSounding()) voice.FadeOut();
}

void VoiceManager::OnPitchBend(int, double value) {
  // The receiver delivers a bend at its own frame, so it has no further frames to wait.
  PendingEvent* slot = &m_pending[kPendingEventCount - 1];
  for (PendingEvent& e : m_pending) {
    if (e.free) {
      slot = &e;
      break;
    }
  }
  // With every slot busy the newest bend replaces the latest one: it would have overridden it
  // anyway, and the return to centre is never lost.
  if (slot->free) ++m_pendingCount;
  *slot = PendingEvent{false, 0, kPitchBendKind, value};
}

// The receiver calls the static trampolines below with this manager as their object pointer.
void VoiceManager::Listen(MidiReceiver& receiver) {
  receiver.noteOn.Add(this, &NoteOnListener);
  receiver.noteOff.Add(this, &NoteOffListener);
  receiver.pitchBend.Add(this, &PitchBendListener);
  receiver.controlChange.Add(this, &ControlChangeListener);
}

void VoiceManager::NoteOnListener(void* object, int note, int velocity, int offset) {
  static_cast<VoiceManager*>(object)->OnNoteOn(note, velocity, offset);
}

void VoiceManager::NoteOffListener(void* object, int note, int) {
  static_cast<VoiceManager*>(object)->OnNoteOff(note);
}

void VoiceManager::PitchBendListener(void* object, int offset, double value) {
  static_cast<VoiceManager*>(object)->OnPitchBend(offset, value);
}

// Only All Sound Off acts; every other controller and its value are ignored.
void VoiceManager::ControlChangeListener(void* object, int, int controller, double) {
  if (controller == MidiReceiver::kAllSoundOff) static_cast<VoiceManager*>(object)->OnAllSoundOff();
}

// Tick advances one frame without ticking any voice: bends that are due set the target, and the
// frame's ratio is queued for TickWaitingFrames.
int VoiceManager::Tick() {
  const double range = m_context.pitchBendRangeSemitones ? *m_context.pitchBendRangeSemitones
                                                         : kDefaultBendRangeSemitones;
  for (int k = 0; k < kPendingEventCount && m_pendingCount > 0; ++k) {
    PendingEvent& e = m_pending[k];
    if (e.free) continue;
    if (e.framesToWait > 0) {
      --e.framesToWait;
      continue;
    }
    // The target is kSemitoneRatio raised to range times value: range 2 and value 0.5 give
    // kSemitoneRatio itself, while value 0 gives 1.
    if (e.kind == kPitchBendKind) m_bendTarget = std::pow(kSemitoneRatio, range * e.value);
    e = PendingEvent{};
    --m_pendingCount;
  }
  if (!m_soundingKnown) ListSoundingVoices();
  // Without a sounding voice there is nothing to tick the frame for.
  if (m_soundingCount > 0) {
    // A full buffer is flushed before this frame is stored, so the index never reaches
    // kMaxWaitingFrames.
    if (m_waitingFrames == kMaxWaitingFrames) TickWaitingFrames();
    // The ratio recorded is the one smoothed up to the previous frame; this frame's smoothing step
    // first shows in the next frame.
    const double bend = *m_context.bendRatio;
    // The same bits: a ratio equal in value but of another zero sign would give other numbers.
    m_waitingBendSteady =
        m_waitingFrames == 0 ||
        (m_waitingBendSteady &&
         std::bit_cast<std::uint64_t>(bend) == std::bit_cast<std::uint64_t>(m_waitingBendRatios[0]));
    m_waitingBendRatios[m_waitingFrames++] = bend;
  }
  const int sounding = m_soundingCount;
  // The smoothing runs on every frame, even while no voice sounds.
  m_bendState = m_bendA * m_bendState + m_bendB * m_bendTarget;
  *m_context.bendRatio = m_bendState;
  return sounding;
}

void VoiceManager::Render(StereoBuffer& voiceSum, double* subLayer, double* volumeEnvelopeSum,
                          double* filterEnvelopeSum, double* scopeFeed, int frames) {
  TickWaitingFrames();
  const RenderTargets targets{&voiceSum, subLayer, volumeEnvelopeSum, filterEnvelopeSum, scopeFeed};
  GroupScratch& scratch = *m_groupScratch;
  int groupFirst = 0;
  int groupEnd = 0;
  m_groupCount = 0;
  m_groupUnits = 0;
  // The scope feed is written, not added: a voice whose frames a later voice writes all over
  // again need not write it.
  int laterFirst = frames + 1;
  for (int i = kVoiceCount - 1; i >= 0; --i) {
    const Note& voice = m_voices[i];
    m_feedsScope[i] = false;
    if (!voice.IsSounding() || !voice.RendersInPieces(voiceSum, frames)) continue;
    const int first = voice.PieceFirstFrame(voiceSum, frames);
    m_feedsScope[i] = first < laterFirst;
    laterFirst = std::min(laterFirst, first);
  }
  for (int i = 0; i < kVoiceCount; ++i) {
    Note& voice = m_voices[i];
    if (!voice.IsSounding()) continue;
    if (!voice.RendersInPieces(voiceSum, frames)) {
      // The open group renders before a whole-rendering voice, so outputs are written in voice
      // order.
      RenderGroup(targets, groupFirst, groupEnd, scratch);
      voice.Render(voiceSum, subLayer, volumeEnvelopeSum, filterEnvelopeSum, scopeFeed, frames);
      continue;
    }
    const int first = voice.BeginPieces(voiceSum, frames);
    const int end = voice.PieceBlockFrames();
    const int units = voice.PieceFilterUnits();
    // A voice closes the open group when the group is full, when its filter units would pass the
    // lanes' limit, or when its frame range differs.
    if (m_groupCount == kRenderGroup || m_groupUnits + units > Quarnholt::OscFilterLanes::kMaxUnits ||
        (m_groupCount > 0 && (first != groupFirst || end != groupEnd)))
      RenderGroup(targets, groupFirst, groupEnd, scratch);
    m_group[m_groupCount++] = i;
    m_groupUnits += units;
    groupFirst = first;
    groupEnd = end;
  }
  RenderGroup(targets, groupFirst, groupEnd, scratch);
  // The list is marked stale so that the next Tick or flush rebuilds it.
  m_soundingKnown = false;
}

void VoiceManager::RenderGroup(const RenderTargets& targets, int first, int end,
                               GroupScratch& scratch) {
  // An empty group does nothing; the counts are cleared at once so the caller can open the next
  // group.
  const int count = m_groupCount;
  if (count == 0) return;
  m_groupCount = 0;
  m_groupUnits = 0;
  // A range of two and a half pieces ends with a half piece.
  for (int start = first; start < end; start += Note::kPieceFrames) {
    const int frames = std::min(Note::kPieceFrames, end - start);
    // For each piece, every voice loads the lanes, the lanes run all voices at once, then each
    // voice writes its outputs, including the scope feed only where Render chose it.
    scratch.lanes.Clear();
    for (int g = 0; g < count; ++g) m_voices[m_group[g]].PreparePiece(start, frames, scratch.pieces[g], scratch.lanes);
    scratch.lanes.Run(frames);
    for (int g = 0; g < count; ++g) {
      m_voices[m_group[g]].FinishPiece(start, frames, scratch.pieces[g], *targets.voiceSum,
                                       targets.subLayer, targets.volumeEnvelopeSum,
                                       targets.filterEnvelopeSum,
                                       m_feedsScope[m_group[g]] ? targets.scopeFeed : nullptr);
    }
  }
  for (int g = 0; g < count; ++g) m_voices[m_group[g]].EndPieces();
}

void VoiceManager::TickWaitingFrames() {
  // The steady flag is left as it is; Tick restarts it on the next batch's first frame.
  const int frames = m_waitingFrames;
  if (frames == 0) return;
  m_waitingFrames = 0;
  if (!m_soundingKnown) ListSoundingVoices();
  // Frame-by-frame ticking is used when the test switch asks for it or when any voice reports a
  // negative draw count.
  if (g_tickFrameByFrame || !HandOutNoiseDraws(frames)) {
    const double shared = *m_context.bendRatio;
    for (int f = 0; f < frames; ++f) {
      *m_context.bendRatio = m_waitingBendRatios[f];
      for (int k = 0; k < m_soundingCount; ++k) m_voices[m_sounding[k]].Tick();
    }
    *m_context.bendRatio = shared;
    return;
  }
  // Groups of as many voices as the phase lanes take; the rest one by one.
  const int together = g_tickVoiceByVoice ? kVoiceCount + 1 : Quarnholt::OscillatorRun::AcrossLanes();
  int k = 0;
  for (; together <= kTickGroup && k + together <= m_soundingCount; k += together) {
    Note* group[kTickGroup];
    for (int g = 0; g < together; ++g) group[g] = &m_voices[m_sounding[k + g]];
    Note::TickFramesTogether(group, together, m_waitingBendRatios, frames, m_waitingBendSteady,
                             m_tickPlans.get());
  }
  // Voices left over after the groups tick alone with the whole bend buffer.
  for (; k < m_soundingCount; ++k)
    m_voices[m_sounding[k]].TickFrames(m_waitingBendRatios, frames, m_waitingBendSteady);
}

bool VoiceManager::HandOutNoiseDraws(int frames) {
  // draws is indexed by position in the sounding list, not by voice number.
  int draws[kVoiceCount];
  int frameDraws = 0;
  for (int k = 0; k < m_soundingCount; ++k) {
    draws[k] = m_voices[m_sounding[k]].NoiseDrawsPerFrame(frames);
    if (draws[k] < 0) return false;
    frameDraws += draws[k];
  }
  if (frameDraws == 0) return true;
  const std::uint32_t start = Quarnholt::RandomState();
  const Quarnholt::RandomJump frame =
      Quarnholt::RandomJumpOver(static_cast<std::uint32_t>(frameDraws));
  // place walks through one frame's draws: counts of 2, 0 and 3 give the first voice the start and
  // the third voice the start moved on 2 draws, and every voice gets a jump of 5 draws per frame.
  std::uint32_t place = start;
  for (int k = 0; k < m_soundingCount; ++k) {
    if (draws[k] == 0) continue;
    m_voices[m_sounding[k]].SetNoiseDraws(place, frame, frames);
    for (int d = 0; d < draws[k]; ++d) Quarnholt::NextRandom(place);
  }
  // The voices draw from their places only: the shared generator moves on at once.
  const std::uint32_t stretchDraws = static_cast<std::uint32_t>(frameDraws * frames);
  // The generator jumps from start over the whole stretch: 5 draws a frame for 64 frames is 320.
  Quarnholt::SeedRandom(Quarnholt::RandomJumpOver(stretchDraws).From(start));
  return true;
}

void VoiceManager::ListSoundingVoices() {
  m_soundingCount = 0;
  // Indices are kept in ascending order, which sets the order in which voices tick.
  for (int i = 0; i < kVoiceCount; ++i)
    if (m_voices[i].IsSounding()) m_sounding[m_soundingCount++] = static_cast<std::uint8_t>(i);
  m_soundingKnown = true;
}

void VoiceManager::SetSampleRate(double hz) {
  // Each setter flushes first, so frames counted before the change tick with the old value.
  TickWaitingFrames();
  for (Note& voice : m_voices) voice.SetSampleRate(hz);
}

void VoiceManager::SetBlockSize(int frames) {
  TickWaitingFrames();
  for (Note& voice : m_voices) voice.SetBlockSize(frames);
}

void VoiceManager::SetLfoWaveform(int lfo, double v) {
  TickWaitingFrames();
  for (Note& voice : m_voices) voice.SetLfoWaveform(lfo, v);
}

void VoiceManager::SetLfoRate(int lfo, double v) {
  TickWaitingFrames();
  for (Note& voice : m_voices) voice.SetLfoRate(lfo, v);
}

void VoiceManager::SetVolumeDecay(double v) {
  TickWaitingFrames();
  for (Note& voice : m_voices) voice.VolumeEnvelope().SetDecay(v);
}

void VoiceManager::SetVolumeRelease(double v) {
  TickWaitingFrames();
  for (Note& voice : m_voices) voice.VolumeEnvelope().SetRelease(v);
}

void VoiceManager::SetFilterDecay(double v) {
  TickWaitingFrames();
  for (Note& voice : m_voices) voice.FilterEnvelope().SetDecay(v);
}

void VoiceManager::SetFilterRelease(double v) {
  TickWaitingFrames();
  for (Note& voice : m_voices) voice.FilterEnvelope().SetRelease(v);
}

void VoiceManager::SetUnisonDetune(double v) {
  TickWaitingFrames();
  for (Note& voice : m_voices) voice.SetUnisonDetune(v);
}

void VoiceManager::ApplyGlobalTranspose() {
  TickWaitingFrames();
  for (Note& voice : m_voices) voice.ApplyGlobalTranspose();
}

int VoiceManager::SoundingVoiceCount() const {
  // Counts from the voices directly, so a stale sounding list makes no difference here.
  int count = 0;
  for (const Note& voice : m_voices) count += voice.IsSounding() ? 1 : 0;
  return count;
}

std::string VoiceManager::NoteName(int note) {
  static const char* const kNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                         "F#", "G",  "G#", "A",  "A#", "B"};
  // Negative notes clamp to 0, and the octave is note / 12, so 60 gives C5 and 69 gives A5.
  if (note < 0) note = 0;
  char text[16];
  std::snprintf(text, sizeof text, "%s%d", kNames[note % 12], note / 12);
  return text;
}

std::string VoiceManager::NoteFrequencyText(double frequencyHz, int note) {
  char text[64];
  // 440 Hz on note 69 gives "440.00Hz [A5]".
  std::snprintf(text, sizeof text, "%4.2fHz [%s]", frequencyHz, NoteName(note).c_str());
  return text;
}
