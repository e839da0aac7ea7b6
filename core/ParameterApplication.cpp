/*
 * Turns a parameter change into engine state. HandleParamChange takes the plug-in lock, reads the
 * parameter's value and sends indices below kFirstEffect to ApplyVoiceParam and effect indices to
 * ApplyEffectParam, then refreshes the editor display for that index. Both appliers first store
 * the raw value in m_Values under the parameter's program slot, then push it to every voice, the
 * display envelopes or the effect units. LFO rate, link and tempo-sync rows go to the shared
 * LfoRules through the EngineParams adapter, whose Set runs a full parameter change for each
 * parameter those rules alter. RefreshTempoDependents re-derives tempo-synced LFO rates and the
 * delay's beat length from the current host tempo.
 */
#include "core/ParameterApplication.h"

#include <algorithm>
#include <cmath>

#include "core/KromVelto.h"

namespace {

namespace P = ParameterIndex;
using Row = ParameterIndex::OscillatorRow;
using ParameterApplication::kLfoCount;
using ParameterApplication::LfoRules;
constexpr double kSemitoneStep = 0.05946309435929531;  // 2^(1/12) - 1

// LFO numbers run from 1, oscillator slots from 0, so LFO 1 reads oscillator slot 0's row.
int LfoSlot(int lfo, Row row) { return ProgramSlot::OscillatorSlot(lfo - 1, row); }

// An envelope's parameters, from its attack on.
enum EnvelopeRow : int { kEnvelopeAttack, kEnvelopeDecay, kEnvelopeSustain, kEnvelopeRelease, kEnvelopeDuration };
// ApplyEnvelopeParam receives the offset index minus the block's attack index, so both envelope
// blocks must span the same offsets as EnvelopeRow for that offset to pick the right case.
static_assert(P::kVolumeEnvelopeDuration - P::kVolumeEnvelopeAttack == kEnvelopeDuration &&
              P::kFilterEnvelopeDuration - P::kFilterEnvelopeAttack == kEnvelopeDuration);

}  // namespace

void KromVelto::HandleParamChange(int index) {
  auto lock = Lock();
  const PluginParameter* p = GetParam(index);
  if (!p) return;
  const double value = p->Value();
  // An index above kLastEffect is not applied, but it still reaches UpdateEffectParamDisplay
  // below.
  if (index < P::kFirstEffect)
    ApplyVoiceParam(index, value);
  else if (index <= P::kLastEffect)
    ApplyEffectParam(index, value);
  // The editor's texts and pictures follow, and so do the controls bound to the parameter.
  if (index < P::kFirstEffect)
    UpdateVoiceParamDisplay(index);
  else
    UpdateEffectParamDisplay(index);
}

double KromVelto::PitchFactor(double v) { return ProgramValues::TransposeRatio(v); }

double KromVelto::TuneFactor(double v) {
  // Each half of the range maps linearly onto one semitone step. For example, v = 1 gives 1 +
  // 0.0595 = 2^(1/12); v = 0.75 gives about 1.0297; v = 0.5 gives 1; v = 0 gives 1 / (1 + 0.0595)
  // = 2^(-1/12).
  return v >= 0.5 ? 1.0 + kSemitoneStep * 2.0 * (v - 0.5) : 1.0 / (1.0 + kSemitoneStep * (1.0 - 2.0 * v));
}

void KromVelto::ApplyVoiceParam(int index, double value) {
  const int slot = ProgramValues::SlotForIndex(index);
  // A parameter with no program slot is ignored entirely: nothing is stored and nothing is
  // applied.
  if (index < 0 || index >= P::kFirstEffect || slot == ProgramSlot::kNone) return;
  m_Values.Store(slot, value);
  if (P::IsOscillatorParameter(index)) {
    // Oscillator parameters are routed with a 1-based oscillator number, which matches the LFO
    // numbering that LfoRules uses.
    ApplyOscillatorParam(P::OscillatorOf(index) + 1, P::OscillatorRowOf(index), value);
    return;
  }
  switch (index) {
    case P::kVolumeEnvelopeAttack: case P::kVolumeEnvelopeDecay: case P::kVolumeEnvelopeSustain:
    case P::kVolumeEnvelopeRelease: case P::kVolumeEnvelopeDuration:
      ApplyEnvelopeParam(true, index - P::kVolumeEnvelopeAttack, value);
      break;
    case P::kFilterEnvelopeAttack: case P::kFilterEnvelopeDecay: case P::kFilterEnvelopeSustain:
    case P::kFilterEnvelopeRelease: case P::kFilterEnvelopeDuration:
      ApplyEnvelopeParam(false, index - P::kFilterEnvelopeAttack, value);
      break;
    case P::kAdsrEnvelopeShape:
      // The shape is set on both envelopes of every voice and on both display envelopes, so the
      // editor plots match what sounds.
      for (int v = 0; v < VoiceManager::kVoiceCount; ++v) {
        m_Voices.Voice(v).VolumeEnvelope().SetShape(value);
        m_Voices.Voice(v).FilterEnvelope().SetShape(value);
      }
      m_VolumeDisplayEnvelope.SetShape(value);
      m_FilterDisplayEnvelope.SetShape(value);
      break;
    case P::kGlobalTranspose:
      // The ratio is written into its own slot before the voice manager is told to apply the
      // global transpose.
      m_Values.Store(ProgramSlot::kTransposeRatio, PitchFactor(value));
      m_Voices.ApplyGlobalTranspose();
      break;
    case P::kUnisonVoices:
      for (int v = 0; v < VoiceManager::kVoiceCount; ++v)
        m_Voices.Voice(v).SetUnisonCopies(static_cast<std::uint16_t>(std::floor(value + 0.5) + 1.0));
      break;
    case P::kUnisonDetune:
      m_Voices.SetUnisonDetune(value);
      break;
    case P::kFmCarrierAmount:
      for (int v = 0; v < VoiceManager::kVoiceCount; ++v) m_Voices.Voice(v).SetFmDepth(value);
      break;
    case P::kPitchBendRange:
      // The value is clamped to 0..1 and rounded to a step of two semitones. For example, 0.5
      // gives floor(3.5) = 3, so 6 semitones; 1 gives 12; 0 gives 0.
      m_PitchBendRangeSemitones = 2.0 * std::floor(std::clamp(value, 0.0, 1.0) * 6.0 + 0.5);
      break;
    case P::kPitchEnvelopeOnOff:
      // Only an exact 0.0 bypasses the envelope; any other value turns it on.
      m_PitchEnvelope.SetBypassed(value == 0.0);
      break;
    case P::kPitchEnvelopeAmount:
      m_PitchEnvelope.SetAmount(value);
      break;
    case P::kPitchEnvelopeDuration:
      // For example, a value of 0.5 gives a duration of 1 second.
      m_PitchEnvelope.SetDurationSeconds(2.0 * value);
      break;
    case P::kPitchEnvelopePower:
      m_PitchEnvelope.SetPower(value);
      break;
    case P::kPitchEnvelopeDown:
      m_PitchEnvelope.SetDown(value);
      break;
    default:
      break;
  }
}

void KromVelto::ApplyOscillatorParam(int oscillator, Row row, double value) {
  switch (row) {
    // Waveform, tune, pitch and filter-type rows are set per voice. The LFO rows below go once to
    // the voice manager.
    case Row::kWaveform:
      for (int v = 0; v < VoiceManager::kVoiceCount; ++v)
        m_Voices.Voice(v).SetOscillatorWaveform(oscillator, value);
      break;
    case Row::kTune:
      for (int v = 0; v < VoiceManager::kVoiceCount; ++v)
        m_Voices.Voice(v).SetTuneFactor(oscillator, TuneFactor(value));
      break;
    case Row::kPitch:
      for (int v = 0; v < VoiceManager::kVoiceCount; ++v)
        m_Voices.Voice(v).SetPitchFactor(oscillator, PitchFactor(value));
      break;
    case Row::kFilterTypeLeft:
      for (int v = 0; v < VoiceManager::kVoiceCount; ++v)
        m_Voices.Voice(v).SetFilterTypeLeft(oscillator, value);
      break;
    case Row::kFilterTypeRight:
      for (int v = 0; v < VoiceManager::kVoiceCount; ++v)
        m_Voices.Voice(v).SetFilterTypeRight(oscillator, value);
      break;
    case Row::kLfoRate:
      m_Voices.SetLfoRate(oscillator, value);
      // The copy goes through SetParamFromEditor for each other LFO. It does not loop: LinkCopy
      // returns when the LFO being changed is unlinked, and it copies only when exactly this LFO
      // is linked.
      ApplyLfoLinkCopy(oscillator, value);
      break;
    case Row::kLinkAllLfos:
      ApplyLfoLinkExclusivity(oscillator, value);
      break;
    case Row::kLfoTempoSync:
      ApplyTempoSync(oscillator, value);
      break;
    case Row::kLfoWaveform:
      m_Voices.SetLfoWaveform(oscillator, value);
      break;
    default:
      break;
  }
}

// When volume is true, the voices' volume envelopes are changed, otherwise their filter envelopes.
// The display envelope of the same kind always follows.
void KromVelto::ApplyEnvelopeParam(bool volume, int offset, double value) {
  AdsrEnvelope& display = volume ? m_VolumeDisplayEnvelope : m_FilterDisplayEnvelope;
  // `each` applies one setter to the chosen envelope of every voice and then to the display
  // envelope.
  const auto each = [&](auto&& apply) {
    for (int v = 0; v < VoiceManager::kVoiceCount; ++v) {
      Quarnholt::Note& voice = m_Voices.Voice(v);
      apply(volume ? voice.VolumeEnvelope() : voice.FilterEnvelope());
    }
    apply(display);
  };
  switch (offset) {
    case kEnvelopeAttack: each([&](AdsrEnvelope& e) { e.SetAttack(value); }); break;
    case kEnvelopeDecay:
      // Decay and release go through the voice manager instead of `each`, so the display envelope
      // is set separately.
      if (volume) m_Voices.SetVolumeDecay(value); else m_Voices.SetFilterDecay(value);
      display.SetDecay(value);
      break;
    case kEnvelopeSustain: each([&](AdsrEnvelope& e) { e.SetSustain(value); }); break;
    case kEnvelopeRelease:
      if (volume) m_Voices.SetVolumeRelease(value); else m_Voices.SetFilterRelease(value);
      display.SetRelease(value);
      break;
    case kEnvelopeDuration: each([&](AdsrEnvelope& e) { e.SetTimeScale(value); }); break;
    default: break;
  }
}

// This adapter gives LfoRules its Access contract. Value and Store read and write the raw slot
// values; Set runs the whole editor-side parameter change; Tempo is the host tempo.
struct KromVelto::EngineParams {
  KromVelto& plug;
  double Value(int index) const { return plug.m_Values[ProgramValues::SlotForIndex(index)]; }
  void Store(int index, double value) { plug.m_Values.Store(ProgramValues::SlotForIndex(index), value); }
  void Set(int index, double normalised) { plug.SetParamFromEditor(index, normalised); }
  double Tempo() const { return plug.HostTempo(); }
};

void KromVelto::ApplyLfoLinkCopy(int lfo, double rate) {
  EngineParams access{*this};
  // Inside LinkCopy, the rate is copied to every other LFO only if this LFO's link value is at
  // least 0.5 and no other LFO's link value is.
  LfoRules<EngineParams>::LinkCopy(access, lfo, rate);
}

void KromVelto::ApplyLfoLinkExclusivity(int lfo, double link) {
  EngineParams access{*this};
  // A link value above zero clears the link of every other linked LFO. Its slot is stored at 0
  // first, and then the parameter is set to 0. A value of zero or less changes nothing.
  LfoRules<EngineParams>::LinkExclusivity(access, lfo, link);
}

void KromVelto::ApplyTempoSync(int lfo, double sync) {
  EngineParams access{*this};
  // The step is round(9 * sync), and step 0 does nothing. With no host tempo, the free rate stays.
  // Otherwise the rate is tempo * factor / 60 / 20. For example, at 120 BPM with a factor of 1
  // this gives 0.1, that is 2 Hz.
  LfoRules<EngineParams>::TempoSync(access, lfo, sync);
}

void KromVelto::ApplyEffectParam(int index, double value) {
  const int slot = ProgramValues::SlotForIndex(index);
  if (index < P::kFirstEffect || index > P::kLastEffect || slot == ProgramSlot::kNone) return;
  m_Values.Store(slot, value);
  // Each distortion parameter is set on the display stage first and then on the audio stage, so
  // the editor's curves follow the same settings as the sound.
  if (index >= P::kDistortionUnitOnOff && index <= P::kGateCrackLevel) {
    ApplyDistortionParam(m_DisplayDistortion, index, value);
    ApplyDistortionParam(m_AudioDistortion, index, value);
    return;
  }
  if (index >= P::kFilterUnitOnOff && index <= P::kFilterTransitionSpeed) {
    // The main filter and the sub filter receive identical settings.
    for (Quarnholt::FilterUnit* unit : {&m_MainFilter, &m_SubFilter}) {
      switch (index) {
        case P::kFilterUnitOnOff: unit->SetBypassed(value == 0.0); break;
        case P::kFilterInputDrive: unit->SetInputDrive(value); break;
        case P::kFilterBalance: unit->SetBalance(value); break;
        case P::kFilterCutoffFrequency: unit->SetCutoff(value); break;
        case P::kFilterResonanceBandwidth: unit->SetResonance(value); break;
        case P::kFilter1Type: unit->SetFilter1Type(value); break;
        case P::kFilter2Type: unit->SetFilter2Type(value); break;
        // Every index in this range not named above sets the transition speed.
        default: unit->SetTransitionSpeed(value); break;
      }
    }
    return;
  }
  switch (index) {
    case P::kEqBassRange: m_Equalizer.SetBass(value); break;
    case P::kEqMidRange: m_Equalizer.SetMid(value); break;
    case P::kEqHighRange: m_Equalizer.SetTreble(value); break;
    case P::kEqLowPassHighPassFilter:
      m_MainSweep.SetValue(value);
      m_SubSweep.SetValue(value);
      break;
    case P::kModulationFxOnOff:
      m_RingModulator.SetBypassed(value == 0.0);
      m_Phaser.SetBypassed(value == 0.0);
      break;
    case P::kRingModulationAmount: m_RingModulator.SetAmount(value); break;
    case P::kRingModulationFrequency: m_RingModulator.SetNormalisedFrequency(value); break;
    case P::kRingModulationWaveform: m_RingModulator.SetWaveform(value); break;
    case P::kPhaserDepth: m_Phaser.SetDepth(value); break;
    case P::kPhaserFeedback: m_Phaser.SetFeedback(value); break;
    case P::kPhaserRate: m_Phaser.SetRate(value); break;
    case P::kTempoDelayAmount: case P::kTempoDelayFeedback: case P::kTempoDelayDamping: case P::kTempoDelaySpread:
      if (index == P::kTempoDelayAmount) m_TempoDelay.SetAmount(value);
      if (index == P::kTempoDelayFeedback) m_TempoDelay.SetFeedback(value);
      if (index == P::kTempoDelayDamping) m_TempoDelay.SetDamping(value);
      if (index == P::kTempoDelaySpread) m_TempoDelay.SetSpread(value);
      // After any of the four delay parameters changes, the beat length is recomputed from the
      // current host tempo.
      m_TempoDelay.RefreshBeatLength(HostTempo());
      break;
    case P::kOutputSaturation: m_OutputSaturator.SetAmount(value); break;
    default: break;
  }
}

void KromVelto::ApplyDistortionParam(DistortionStage& stage, int index, double value) {
  Quarnholt::Distortion& d = stage.DistortionUnit();
  Quarnholt::DynShaper& shaper = stage.Shaper();
  switch (index) {
    case P::kDistortionUnitOnOff: stage.SetUnitOnOff(value); break;
    case P::kDistortionAmount: d.SetDrive(value); break;
    case P::kDistortionType: d.SetCurveType(value); break;
    case P::kDistortionMode: d.SetMode(value); break;
    case P::kDistortionCurveInterpolation: d.SetInterpolation(value); break;
    case P::kDynamicShaperAmount: shaper.SetAmount(value); break;
    case P::kDynamicShaperInvertShape: shaper.SetInvert(value); break;
    case P::kDynamicShaperWaveform: shaper.SetWaveform(value); break;
    case P::kDynamicShaperMode: shaper.SetMode(value); break;
    case P::kDynamicShaperPolarity: shaper.SetPolarity(value); break;
    case P::kBitCrusherQuantization: stage.SetQuantization(value); break;
    case P::kSampleRateReduction: d.SetSampleRateReduction(value); break;
    case P::kGateCrackLevel: d.SetGateLevel(value); break;
    default: break;
  }
}

// ---- Host-tempo dependents.

void KromVelto::RefreshTempoDependents() {
  // Only LFOs whose stored sync value is above zero are re-synced. A value small enough to round
  // to step 0 still returns inside TempoSync.
  for (int lfo = 1; lfo <= kLfoCount; ++lfo) {
    const double sync = m_Values[LfoSlot(lfo, Row::kLfoTempoSync)];
    if (sync > 0.0) ApplyTempoSync(lfo, sync);
  }
  m_TempoDelay.RefreshBeatLength(HostTempo());
  // The host is notified after the LFO rates and the delay have been refreshed.
  NotifyHostInfoChanged();
}
