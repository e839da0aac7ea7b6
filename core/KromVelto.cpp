#include "core/KromVelto.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

#include "base/ClampBufferToUnit.h"
#include "base/DrySubMix.h"
#include "base/OutputLimit.h"
#include "editor/controls/IQhCurve2.h"
#include "editor/controls/IQhHostInfoText.h"
#include "editor/controls/IQhMaxLevelText.h"
#include "editor/controls/IQhPlayButton.h"
#include "editor/controls/IQhVuEyeDrawer.h"
#include "editor/controls/IQhWaveDrawer.h"
#include "editor/layout/ParameterTable.h"
#include "presets/FactoryPresets.h"
#include "voice/TempoSyncFactor.h"

namespace {

constexpr std::int32_t kPackedVersion = 0x00010801;
constexpr std::int32_t kUniqueId = 0x6172746F;
constexpr int kGlobalTransposeIndex = 85;
constexpr int kOscillatorParams = 21;
constexpr int kLfoCount = 3;
constexpr double kSemitone = 1.0594630943592953;     // 2^(1/12)
constexpr double kSemitoneStep = 0.05946309435929531;  // 2^(1/12) - 1
constexpr double kLfoRangeHz = 20.0;

// Parameter offsets inside an oscillator's group of 21.
enum OscillatorParam {
  kOscWaveform = 1,
  kOscTune = 3,
  kOscPitch = 7,
  kOscFilterTypeLeft = 11,
  kOscFilterTypeRight = 12,
  kOscLfoRate = 13,
  kOscLfoLink = 14,
  kOscLfoSync = 15,
  kOscLfoWaveform = 16,
};

int LfoParam(int lfo, int offset) { return (lfo - 1) * kOscillatorParams + offset; }
int LfoSlot(int lfo, int offset) { return ProgramValues::SlotForIndex(LfoParam(lfo, offset)); }
constexpr int kFirstEffectIndex = 96;
constexpr int kLastEffectIndex = 138;

// Slots the output stage reads.
constexpr int kSlotSubAmount = 80;
constexpr int kSlotSubSolo = 81;
constexpr int kSlotSubToFilter = 82;
constexpr int kSlotEnvToDistortion = 77;
constexpr int kSlotEnvToShaper = 78;
constexpr int kSlotBypassAll = 133;
constexpr int kSlotLimitOutput = 134;
constexpr int kSlotBalance = 135;
constexpr int kSlotDryWet = 137;
constexpr int kSlotVolume = 138;

// A StereoBuffer view of the host's output channels; it never frees them.
struct HostChannels {
  StereoBuffer buffer;
  HostChannels(double* left, double* right, int frames) {
    buffer.left = left;
    buffer.right = right;
    buffer.size = buffer.capacity = frames;
  }
  ~HostChannels() { buffer.left = buffer.right = nullptr; buffer.size = buffer.capacity = 0; }
  HostChannels(const HostChannels&) = delete;
  HostChannels& operator=(const HostChannels&) = delete;
};

PlugConfig MakeConfig() {
  PlugConfig c;
  c.parameterCount = KromVelto::kParameterCount;
  c.presetCount = KromVelto::kProgramCount;
  c.channelConfigs = "0-1 0-2";
  c.effectName = "KromVelto 1.8.1 FREE";
  c.productName = "";
  c.vendorName = "Quarnholt";
  c.packedVersion = kPackedVersion;
  c.uniqueId = kUniqueId;
  c.manufacturerCode = "Qrnh";
  c.stateAsChunks = true;
  c.isInstrument = true;
  c.wantsMidi = true;
  return c;
}

}  // namespace

KromVelto::KromVelto(vst::HostCallback host) : IPlugVST(host, MakeConfig()) {
  ResetScopeBuffer();
  Quarnholt::VoiceContext context;
  context.plugin = this;
  context.values = &m_Values;
  context.bendRatio = &m_BendRatio;
  context.pitchBendRangeSemitones = &m_PitchBendRangeSemitones;
  context.pitchEnvelope = &m_PitchEnvelope;
  context.waveforms = &m_Waveforms;
  context.hostTempo = [](KromVelto* plug) { return plug->HostTempo(); };
  context.noteStarted = [](KromVelto* plug, int note, double hz) {
    plug->LastNoteFrequencyHz.store(hz, std::memory_order_relaxed);
    plug->LastNote.store(note, std::memory_order_relaxed);
  };
  m_Voices.SetPlugin(context);
  m_Waveforms.GenerateBaseTables();
  m_Waveforms.BuildWaveTableSets();
  m_Values.SetDefaults();
  m_DisplayDistortion.DistortionUnit().Init();
  m_AudioDistortion.DistortionUnit().Init();
  m_MainFilter.InitFilters(m_CurveBank);
  m_SubFilter.InitFilters(m_CurveBank);
  m_Equalizer.SetBlockSize(kDefaultBlockSize);
  m_OutputSaturator.LoadCurve(m_CurveBank);
  m_LevelEyes.SetTimes(0.01, 0.5);
  m_Voices.Listen(m_MidiReceiver);
  InitReservedParams();
  // Program 0 is the start-up sound, and the parameters take their defaults from it.
  const FactoryStates& factory = SharedFactoryStates();
  m_Values = factory.startValues;
  // The editor's sections declare the other parameters; then it is attached with every bound
  // control's tool-tip.
  BuildEditor();
  AttachEditorWithTooltips();
  // Every program, the factory ones too, is stored as a state: a program change is a state load.
  // The factory states are the process's: a slot copies one only when it is written.
  for (const FactoryState& program : factory.programs)
    AddPresetSharingState(program.name.c_str(), &program.state);
}

KromVelto::~KromVelto() {
  // The editor reads the engine while it paints: it goes before any member.
  DestroyEditor();
  m_Graphics = nullptr;
  m_VoiceSum.Release();
  m_SubLayer.Release();
  m_VolumeEnvelopeBuffer.Release();
  m_FilterEnvelopeBuffer.Release();
  m_ScopeFeed.Release();
}

// ---- Parameter application.

void KromVelto::HandleParamChange(int index) {
  auto lock = Lock();
  const PluginParameter* p = GetParam(index);
  if (!p) return;
  const double value = p->Value();
  if (index < kFirstEffectIndex)
    ApplyVoiceParam(index, value);
  else if (index <= kLastEffectIndex)
    ApplyEffectParam(index, value);
  // The editor's texts and pictures follow, and so do the controls bound to the parameter.
  if (index < kFirstEffectIndex)
    UpdateVoiceParamDisplay(index);
  else
    UpdateEffectParamDisplay(index);
}

double KromVelto::PitchFactor(double v) {
  if (v == 0.5) return 1.0;
  const double semitones = v > 0.5 ? 12.0 * 2.0 * (v - 0.5) : -12.0 * (1.0 - 2.0 * v);
  return std::pow(kSemitone, semitones);
}

double KromVelto::TuneFactor(double v) {
  return v >= 0.5 ? 1.0 + kSemitoneStep * 2.0 * (v - 0.5) : 1.0 / (1.0 + kSemitoneStep * (1.0 - 2.0 * v));
}

void KromVelto::ApplyVoiceParam(int index, double value) {
  const int slot = ProgramValues::SlotForIndex(index);
  if (index < 0 || index >= kFirstEffectIndex || slot == ProgramSlot::kNone) return;
  m_Values.Store(slot, value);
  if (index < kLfoCount * kOscillatorParams) {
    ApplyOscillatorParam(index / kOscillatorParams + 1, index % kOscillatorParams, value);
    return;
  }
  switch (index) {
    case 63: case 64: case 65: case 66: case 67:
      ApplyEnvelopeParam(true, index - 63, value);
      break;
    case 70: case 71: case 72: case 73: case 74:
      ApplyEnvelopeParam(false, index - 70, value);
      break;
    case 79:
      for (int v = 0; v < VoiceManager::kVoiceCount; ++v) {
        m_Voices.Voice(v).VolumeEnvelope().SetShape(value);
        m_Voices.Voice(v).FilterEnvelope().SetShape(value);
      }
      m_VolumeDisplayEnvelope.SetShape(value);
      m_FilterDisplayEnvelope.SetShape(value);
      break;
    case kGlobalTransposeIndex:
      m_Values.Store(ProgramSlot::kTransposeRatio, PitchFactor(value));
      m_Voices.ApplyGlobalTranspose();
      break;
    case 93:
      for (int v = 0; v < VoiceManager::kVoiceCount; ++v)
        m_Voices.Voice(v).SetUnisonCopies(static_cast<std::uint16_t>(std::floor(value + 0.5) + 1.0));
      break;
    case 94:
      m_Voices.SetUnisonDetune(value);
      break;
    case 95:
      for (int v = 0; v < VoiceManager::kVoiceCount; ++v) m_Voices.Voice(v).SetFmDepth(value);
      break;
    case 87:
      m_PitchBendRangeSemitones = 2.0 * std::floor(std::clamp(value, 0.0, 1.0) * 6.0 + 0.5);
      break;
    case 88:
      m_PitchEnvelope.SetBypassed(value == 0.0);
      break;
    case 89:
      m_PitchEnvelope.SetAmount(value);
      break;
    case 90:
      m_PitchEnvelope.SetDurationSeconds(2.0 * value);
      break;
    case 91:
      m_PitchEnvelope.SetPower(value);
      break;
    case 92:
      m_PitchEnvelope.SetDown(value);
      break;
    default:
      break;
  }
}

void KromVelto::ApplyOscillatorParam(int oscillator, int offset, double value) {
  switch (offset) {
    case kOscWaveform:
      for (int v = 0; v < VoiceManager::kVoiceCount; ++v)
        m_Voices.Voice(v).SetOscillatorWaveform(oscillator, value);
      break;
    case kOscTune:
      for (int v = 0; v < VoiceManager::kVoiceCount; ++v)
        m_Voices.Voice(v).SetTuneFactor(oscillator, TuneFactor(value));
      break;
    case kOscPitch:
      for (int v = 0; v < VoiceManager::kVoiceCount; ++v)
        m_Voices.Voice(v).SetPitchFactor(oscillator, PitchFactor(value));
      break;
    case kOscFilterTypeLeft:
      for (int v = 0; v < VoiceManager::kVoiceCount; ++v)
        m_Voices.Voice(v).SetFilterTypeLeft(oscillator, value);
      break;
    case kOscFilterTypeRight:
      for (int v = 0; v < VoiceManager::kVoiceCount; ++v)
        m_Voices.Voice(v).SetFilterTypeRight(oscillator, value);
      break;
    case kOscLfoRate:
      m_Voices.SetLfoRate(oscillator, value);
      ApplyLfoLinkCopy(oscillator, value);
      break;
    case kOscLfoLink:
      ApplyLfoLinkExclusivity(oscillator, value);
      break;
    case kOscLfoSync:
      ApplyTempoSync(oscillator, value);
      break;
    case kOscLfoWaveform:
      m_Voices.SetLfoWaveform(oscillator, value);
      break;
    default:
      break;
  }
}

void KromVelto::ApplyEnvelopeParam(bool volume, int offset, double value) {
  AdsrEnvelope& display = volume ? m_VolumeDisplayEnvelope : m_FilterDisplayEnvelope;
  const auto each = [&](auto&& apply) {
    for (int v = 0; v < VoiceManager::kVoiceCount; ++v) {
      Quarnholt::Note& voice = m_Voices.Voice(v);
      apply(volume ? voice.VolumeEnvelope() : voice.FilterEnvelope());
    }
    apply(display);
  };
  switch (offset) {
    case 0: each([&](AdsrEnvelope& e) { e.SetAttack(value); }); break;
    case 1:
      if (volume) m_Voices.SetVolumeDecay(value); else m_Voices.SetFilterDecay(value);
      display.SetDecay(value);
      break;
    case 2: each([&](AdsrEnvelope& e) { e.SetSustain(value); }); break;
    case 3:
      if (volume) m_Voices.SetVolumeRelease(value); else m_Voices.SetFilterRelease(value);
      display.SetRelease(value);
      break;
    case 4: each([&](AdsrEnvelope& e) { e.SetTimeScale(value); }); break;
    default: break;
  }
}

// The rules by which applying an LFO's parameter changes other parameters, once for the engine
// and for a state made ready without it. Access gives Value (index), Store (index, value),
// Set (index, normalised value: the whole parameter change, these rules included) and Tempo.
template <typename Access>
struct LfoRules {
  // A linked LFO's rate goes to the others, unless another is linked too.
  static void LinkCopy(Access& a, int lfo, double rate) {
    bool othersLinked = false;
    for (int other = 1; other <= kLfoCount; ++other)
      if (other != lfo && a.Value(LfoParam(other, kOscLfoLink)) >= 0.5) othersLinked = true;
    if (a.Value(LfoParam(lfo, kOscLfoLink)) < 0.5 || othersLinked) return;
    for (int other = 1; other <= kLfoCount; ++other)
      if (other != lfo) a.Set(LfoParam(other, kOscLfoRate), rate);
  }

  // One LFO at a time is linked.
  static void LinkExclusivity(Access& a, int lfo, double link) {
    if (!(link > 0.0)) return;
    for (int other = 1; other <= kLfoCount; ++other) {
      if (other == lfo || !(a.Value(LfoParam(other, kOscLfoLink)) > 0.0)) continue;
      a.Store(LfoParam(other, kOscLfoLink), 0.0);
      a.Set(LfoParam(other, kOscLfoLink), 0.0);
    }
  }

  static void TempoSync(Access& a, int lfo, double sync) {
    const int step = static_cast<int>(std::floor(9.0 * sync + 0.5));
    if (step == 0) return;
    // Without a host tempo the free rate stays: a synced LFO must not stop dead.
    const double tempo = a.Tempo();
    if (tempo <= 0.0) return;
    const double rate = tempo * TempoSyncFactor(step) / 60.0 / kLfoRangeHz;
    a.Store(LfoParam(lfo, kOscLfoRate), rate);
    a.Set(LfoParam(lfo, kOscLfoRate), rate);
  }

  // After parameter index took value.
  static void Follow(Access& a, int index, double value) {
    if (index < 0 || index >= kLfoCount * kOscillatorParams) return;
    const int lfo = index / kOscillatorParams + 1;
    switch (index % kOscillatorParams) {
      case kOscLfoRate: LinkCopy(a, lfo, value); break;
      case kOscLfoLink: LinkExclusivity(a, lfo, value); break;
      case kOscLfoSync: TempoSync(a, lfo, value); break;
      default: break;
    }
  }
};

struct KromVelto::EngineParams {
  KromVelto& plug;
  double Value(int index) const { return plug.m_Values[ProgramValues::SlotForIndex(index)]; }
  void Store(int index, double value) { plug.m_Values.Store(ProgramValues::SlotForIndex(index), value); }
  void Set(int index, double normalised) { plug.SetParamFromEditor(index, normalised); }
  double Tempo() const { return plug.HostTempo(); }
};

void KromVelto::ApplyLfoLinkCopy(int lfo, double rate) {
  EngineParams access{*this};
  LfoRules<EngineParams>::LinkCopy(access, lfo, rate);
}

void KromVelto::ApplyLfoLinkExclusivity(int lfo, double link) {
  EngineParams access{*this};
  LfoRules<EngineParams>::LinkExclusivity(access, lfo, link);
}

void KromVelto::ApplyTempoSync(int lfo, double sync) {
  EngineParams access{*this};
  LfoRules<EngineParams>::TempoSync(access, lfo, sync);
}

void KromVelto::ApplyEffectParam(int index, double value) {
  const int slot = ProgramValues::SlotForIndex(index);
  if (index < kFirstEffectIndex || index > kLastEffectIndex || slot == ProgramSlot::kNone) return;
  m_Values.Store(slot, value);
  if (index >= 100 && index <= 112) {
    ApplyDistortionParam(m_DisplayDistortion, index, value);
    ApplyDistortionParam(m_AudioDistortion, index, value);
    return;
  }
  if (index >= 113 && index <= 120) {
    for (Quarnholt::FilterUnit* unit : {&m_MainFilter, &m_SubFilter}) {
      switch (index) {
        case 113: unit->SetBypassed(value == 0.0); break;
        case 114: unit->SetInputDrive(value); break;
        case 115: unit->SetBalance(value); break;
        case 116: unit->SetCutoff(value); break;
        case 117: unit->SetResonance(value); break;
        case 118: unit->SetFilter1Type(value); break;
        case 119: unit->SetFilter2Type(value); break;
        default: unit->SetTransitionSpeed(value); break;
      }
    }
    return;
  }
  switch (index) {
    case 96: m_Equalizer.SetBass(value); break;
    case 97: m_Equalizer.SetMid(value); break;
    case 98: m_Equalizer.SetTreble(value); break;
    case 99:
      m_MainSweep.SetValue(value);
      m_SubSweep.SetValue(value);
      break;
    case 121:
      m_RingModulator.SetBypassed(value == 0.0);
      m_Phaser.SetBypassed(value == 0.0);
      break;
    case 122: m_RingModulator.SetAmount(value); break;
    case 123: m_RingModulator.SetNormalisedFrequency(value); break;
    case 124: m_RingModulator.SetWaveform(value); break;
    case 125: m_Phaser.SetDepth(value); break;
    case 126: m_Phaser.SetFeedback(value); break;
    case 127: m_Phaser.SetRate(value); break;
    case 128: case 129: case 130: case 131:
      if (index == 128) m_TempoDelay.SetAmount(value);
      if (index == 129) m_TempoDelay.SetFeedback(value);
      if (index == 130) m_TempoDelay.SetDamping(value);
      if (index == 131) m_TempoDelay.SetSpread(value);
      m_TempoDelay.RefreshBeatLength(HostTempo());
      break;
    case 135: m_OutputSaturator.SetAmount(value); break;
    default: break;
  }
}

void KromVelto::ApplyDistortionParam(DistortionStage& stage, int index, double value) {
  Quarnholt::Distortion& d = stage.DistortionUnit();
  Quarnholt::DynShaper& shaper = stage.Shaper();
  switch (index) {
    case 100: stage.SetUnitOnOff(value); break;
    case 101: d.SetDrive(value); break;
    case 102: d.SetCurveType(value); break;
    case 103: d.SetMode(value); break;
    case 104: d.SetInterpolation(value); break;
    case 105: shaper.SetAmount(value); break;
    case 106: shaper.SetInvert(value); break;
    case 107: shaper.SetWaveform(value); break;
    case 108: shaper.SetMode(value); break;
    case 109: shaper.SetPolarity(value); break;
    case 110: stage.SetQuantization(value); break;
    case 111: d.SetSampleRateReduction(value); break;
    case 112: d.SetGateLevel(value); break;
    default: break;
  }
}

bool KromVelto::ImportCurveCsv(const std::string& path) {
  Quarnholt::Distortion::CurveValues curve{};
  if (!Quarnholt::Distortion::ReadCurveCsv(path, curve)) return false;
  auto lock = Lock();
  m_DisplayDistortion.DistortionUnit().InstallCurve(curve);
  m_AudioDistortion.DistortionUnit().CopyCurrentCurveFrom(m_DisplayDistortion.DistortionUnit());
  return true;
}

void KromVelto::ApplyCurveOperationNow(unsigned operation) {
  auto lock = Lock();
  m_DisplayDistortion.DistortionUnit().ApplyCurveOperation(operation);
  // The copies must stay identical: a random operation run twice would draw different noise
  // for what plays and what the editor shows and saves.
  m_AudioDistortion.DistortionUnit().CopyCurrentCurveFrom(m_DisplayDistortion.DistortionUnit());
}

// ---- MIDI intake, reset and activation.

void KromVelto::ReceiveMidiMessage(MidiMessage* message) {
  if (!message) return;
  switch (message->Kind()) {
    case 8:
    case 9:
    case 11:
    case 14:
      m_MidiReceiver.Queue().Insert(message);
      break;
    default:
      break;
  }
}

void KromVelto::BeginHostBlock(int frames) {
  // An offset at or past the block's end (a host's far-future or garbage deltaFrames) plays at
  // the block's last frame: waiting for later blocks would let such events fill the queue.
  if (frames > 0) m_MidiReceiver.Queue().LimitOffsets(frames - 1);
}

void KromVelto::ResetEngine() {
  auto lock = Lock();
  MarkResetDone();
  const int n = GetBlockSize();
  ResetScopeBuffer();
  m_VoiceSum.Grow(n);
  m_SubLayer.Grow(n);
  m_VolumeEnvelopeBuffer.Grow(n);
  m_FilterEnvelopeBuffer.Grow(n);
  m_ScopeFeed.Grow(n);
  m_VoiceBuffersClean = m_SubLayerClean = m_ScopeFeedClean = 0;
  m_VolumeEnvelopeClean = m_FilterEnvelopeClean = 0;
  const double rate = GetSampleRate();
  m_Voices.SetSampleRate(rate);
  m_Voices.ResetEvents();
  m_Voices.SetBlockSize(n);
  m_MidiReceiver.Queue().ResizeForBlock(n);
  m_RingModulator.SetSampleRate(rate);
  m_Phaser.SetSampleRate(rate);
  for (DistortionStage* stage : {&m_DisplayDistortion, &m_AudioDistortion}) {
    stage->SetSampleRate(rate);
    stage->SetBlockSize(n);
  }
  for (Quarnholt::FilterUnit* unit : {&m_MainFilter, &m_SubFilter}) {
    unit->SetSampleRate(rate);
    unit->SetBlockSize(n);
    unit->ResetFilters();
  }
  m_Equalizer.SetSampleRate(rate);
  m_Equalizer.SetBlockSize(n);
  m_Equalizer.ResetFilters();
  for (Quarnholt::DumpExpand* sweep : {&m_MainSweep, &m_SubSweep}) {
    sweep->SetSampleRate(rate);
    sweep->SetBlockSize(n);
    sweep->ResetFilters();
  }
  // Nothing plays across a reset: fades and filter glides land now (the filter resets above do
  // it for their designs), so the sound after it follows the current settings alone, not the
  // settings loaded before them.
  for (Quarnholt::AudioProcessingUnit* unit :
       std::initializer_list<Quarnholt::AudioProcessingUnit*>{&m_MainFilter, &m_SubFilter, &m_RingModulator,
                                                           &m_Phaser, &m_DisplayDistortion.Shaper(),
                                                           &m_AudioDistortion.Shaper()})
    unit->FinishFade();
  m_TempoDelay.SetSampleRate(rate);
  m_TempoDelay.GrowLines(n);
  m_TempoDelay.ClearLines();
  m_TempoDelay.RefreshBeatLength(HostTempo());
  m_LevelEyes.SetSampleRate(rate);
  m_OutputSaturator.GrowScratch(n);
}

void KromVelto::SetActive(bool active) {
  { auto lock = Lock(); }
  m_Active.store(active);
  if (active) RefreshTempoDependents();
}

void KromVelto::RefreshTempoDependents() {
  for (int lfo = 1; lfo <= kLfoCount; ++lfo) {
    const double sync = m_Values[LfoSlot(lfo, kOscLfoSync)];
    if (sync > 0.0) ApplyTempoSync(lfo, sync);
  }
  m_TempoDelay.RefreshBeatLength(HostTempo());
  if (HostInfoTextControl) HostInfoTextControl->MarkChanged(false);
}

// ---- The block.

void KromVelto::ProcessBlock(double** /*inputs*/, double** outputs, int frames) {
  // The work buffers hold the announced block size; the framework splits larger host blocks.
  const int n = std::min({frames, m_VoiceSum.size, m_SubLayer.size, m_VolumeEnvelopeBuffer.size,
                          m_FilterEnvelopeBuffer.size, m_ScopeFeed.size});
  double* L = outputs[0];
  double* R = outputs[1];
  if (n < frames) {
    std::fill(L + std::max(n, 0), L + frames, 0.0);
    std::fill(R + std::max(n, 0), R + frames, 0.0);
  }
  if (n <= 0) return;

  // Only the frames of this block: the buffers keep the largest block ever announced. Voices
  // add into them; a block in which none sounded left them as cleared, so they stay as they are.
  if (m_VoiceBuffersClean < n) {
    m_VoiceSum.Clear(n);
    m_VoiceBuffersClean = n;
  }
  // The voices add into the sub layer's left channel only; the right one is filled from it
  // before the sub layer's own path reads it.
  if (m_SubLayerClean < n) {
    std::fill(m_SubLayer.left, m_SubLayer.left + n, 0.0);
    m_SubLayerClean = n;
  }

  // The editor's requests, each taken once.
  const unsigned curveOperation = static_cast<unsigned>(PendingCurveOperation.exchange(kPendingCurveNone));
  if (curveOperation != kPendingCurveNone) {
    ApplyCurveOperationNow(curveOperation);
    RefreshCurveEditorFromDistortion();
  }
  // A stroke is applied whether or not the effects run, so none is lost.
  if (CurveEditorView && CurveEditorView->TakeEdited()) ApplyCurveEditorToDistortion();
  if (PlayButton) {
    int mode = IQhPlayButton::kNone;
    const int note = PlayButton->TakeAuditionNote(&mode);
    if (note > 0) {
      MidiMessage off{0, 0x80, static_cast<std::uint8_t>(note), 0};
      m_MidiReceiver.Queue().Insert(&off);
      if (mode == IQhPlayButton::kNoteOffThenOn) {
        MidiMessage on{0, 0x90, static_cast<std::uint8_t>(note), 127};
        m_MidiReceiver.Queue().Insert(&on);
      }
    }
  }

  for (int i = 0; i < n; ++i) {
    m_MidiReceiver.Advance();
    m_Voices.Tick();
  }
  // The envelope sums and the scope feed are made only for what reads them this block: the
  // distortion's envelope inputs and the scope page.
  const int page = CurrentPage.load(std::memory_order_relaxed);
  const bool feedScope = page == kScopePage;
  const bool effectsOn = m_Values[kSlotBypassAll] != 1.0;
  const bool envToDistortion = effectsOn && m_Values[kSlotEnvToDistortion] > 0.0;
  const bool envToShaper = effectsOn && m_Values[kSlotEnvToShaper] > 0.0;
  const auto feed = [n](bool wanted, auto& buffer, int& clean) -> double* {
    if (!wanted) return nullptr;
    if (clean < n) {
      buffer.Clear(n);
      clean = n;
    }
    return buffer.values;
  };
  double* const volumeEnvelope = feed(feedScope || envToDistortion, m_VolumeEnvelopeBuffer, m_VolumeEnvelopeClean);
  double* const filterEnvelope = feed(feedScope || envToShaper, m_FilterEnvelopeBuffer, m_FilterEnvelopeClean);
  double* const scopeFeed = feed(feedScope, m_ScopeFeed, m_ScopeFeedClean);
  // Voices start sounding only at note-ons (already taken above) and stop only while rendering.
  if (m_Voices.SoundingVoiceCount() > 0) {
    m_VoiceBuffersClean = m_SubLayerClean = 0;
    if (volumeEnvelope) m_VolumeEnvelopeClean = 0;
    if (filterEnvelope) m_FilterEnvelopeClean = 0;
    if (scopeFeed) m_ScopeFeedClean = 0;
  }
  m_Voices.Render(m_VoiceSum, m_SubLayer.left, volumeEnvelope, filterEnvelope, scopeFeed, n);
  if (volumeEnvelope) ClampBufferToUnit(volumeEnvelope, n);
  if (filterEnvelope) ClampBufferToUnit(filterEnvelope, n);

  std::copy(m_VoiceSum.left, m_VoiceSum.left + n, L);
  std::copy(m_VoiceSum.right, m_VoiceSum.right + n, R);

  // The units work in place on the host's channels through a borrowed view.
  HostChannels io(L, R, n);
  // The sub layer's path is independent of the main one: its sweep runs beside the main sweep.
  const bool subToFilter = m_Values[kSlotSubToFilter] == 1.0;
  bool subSwept = false;
  if (subToFilter) std::copy(m_SubLayer.left, m_SubLayer.left + n, m_SubLayer.right);
  if (effectsOn) {
    m_MainFilter.Process(io.buffer, n);
    m_RingModulator.Process(io.buffer, n);
    m_Phaser.Process(io.buffer, n);
    m_AudioDistortion.Process(io.buffer, envToDistortion ? volumeEnvelope : nullptr,
                              envToShaper ? filterEnvelope : nullptr, n);
    m_Equalizer.Process(io.buffer, n);
    if (subToFilter) {
      Quarnholt::DumpExpand::ProcessSideBySide(m_MainSweep, io.buffer, m_SubSweep, m_SubLayer, n);
      subSwept = true;
    } else {
      m_MainSweep.Process(io.buffer, n);
    }
  }
  m_OutputSaturator.Process(io.buffer, n);

  if (subToFilter) {
    if (!subSwept) m_SubSweep.Process(m_SubLayer, n);
    m_SubFilter.Process(m_SubLayer, n);
    m_SubLayerClean = 0;
  }

  MixDryAndSub(L, R, n);
  m_TempoDelay.ProcessBlock(L, R, n);
  double peakL = m_HeldPeakLeft.load(std::memory_order_relaxed);
  double peakR = m_HeldPeakRight.load(std::memory_order_relaxed);
  ApplyVolumeAndLimit(L, R, n, peakL, peakR);
  const bool peakRose = peakL > m_HeldPeakLeft.load(std::memory_order_relaxed) ||
                        peakR > m_HeldPeakRight.load(std::memory_order_relaxed);
  const bool peakReset = PendingPeakReset.exchange(false);
  if (peakReset) {
    peakL = 0.0;
    peakR = 0.0;
  }
  if ((peakRose || peakReset) && MaxLevelTextControl) MaxLevelTextControl->MarkChanged(false);
  m_HeldPeakLeft.store(peakL, std::memory_order_relaxed);
  m_HeldPeakRight.store(peakR, std::memory_order_relaxed);

  FeedDisplays(L, R, n, page);

  m_MidiReceiver.EndBlock(n);

  const double tempo = HostTempo();
  if (tempo != m_LastHostTempo || !m_TempoSeen) {
    m_TempoSeen = true;
    m_LastHostTempo = tempo;
    RefreshTempoDependents();
  }
}

namespace {

// A frame's two channels in the lanes of an SSE2 pair, left low.
__m128d LoadFrame(const double* left, const double* right, int i) {
  return _mm_loadh_pd(_mm_load_sd(left + i), right + i);
}

void StoreFrame(double* left, double* right, int i, __m128d frame) {
  _mm_storel_pd(left + i, frame);
  _mm_storeh_pd(right + i, frame);
}

}  // namespace

// Dry/wet against the untouched voice sum, then the sub layer; smoothers that have settled are
// held as constants for the block (the same numbers, without the per-frame chain).
void KromVelto::MixDryAndSubMoving(double* L, double* R, int n) {
  const double dryWet = m_Values[kSlotDryWet];
  const double subAmount = m_Values[kSlotSubAmount];
  const bool subSolo = m_Values[kSlotSubSolo] == 1.0;
  for (int i = 0; i < n; ++i) {
    const double w = m_DryWetSmoother.Next(dryWet);
    const double sub = m_SubSmoother.Next(subAmount);
    const __m128d dry = LoadFrame(m_VoiceSum.left, m_VoiceSum.right, i);
    const __m128d mixed = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(w), LoadFrame(L, R, i)),
                                     _mm_mul_pd(_mm_set1_pd(1.0 - w), dry));
    // The sub layer is mono: only its left channel is mixed.
    const __m128d s = _mm_set1_pd(sub * m_SubLayer.left[i]);
    StoreFrame(L, R, i, subSolo ? s : _mm_add_pd(mixed, s));
  }
}

void KromVelto::MixDryAndSub(double* L, double* R, int n) {
  // Settled smoothers are held as constants for the block: frames side by side.
  if (m_DryWetSmoother.Settled(m_Values[kSlotDryWet]) && m_SubSmoother.Settled(m_Values[kSlotSubAmount])) {
    Quarnholt::DrySubMix::Settled(L, R, m_VoiceSum.left, m_VoiceSum.right, m_SubLayer.left, n,
                                  m_DryWetSmoother.state, m_SubSmoother.state,
                                  m_Values[kSlotSubSolo] == 1.0);
  } else {
    MixDryAndSubMoving(L, R, n);
  }
}

// Volume and balance, then the output limit; the held peaks follow the limited output.
void KromVelto::ApplyVolumeAndLimitMoving(double* L, double* R, int n, double& peakL, double& peakR) {
  const double volume = m_Values[kSlotVolume];
  const double balance = m_Values[kSlotBalance];
  const double limit = m_Values[kSlotLimitOutput] > 0.0 ? kLimitedClipLevel : kClipLevel;
  const __m128d high = _mm_set1_pd(limit);
  const __m128d low = _mm_set1_pd(-limit);
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
  __m128d peak = _mm_set_pd(peakR, peakL);
  const auto gains = [](double v, double p) {
    return p < 0.5 ? _mm_set_pd(2.0 * p * v, v) : _mm_set_pd(v, (1.0 - 2.0 * (p - 0.5)) * v);
  };
  for (int i = 0; i < n; ++i) {
    const __m128d gain = gains(m_VolumeSmoother.Next(volume), m_BalanceSmoother.Next(balance));
    // std::clamp's order: below, above, else the sample itself.
    const __m128d y = _mm_min_pd(high, _mm_max_pd(low, _mm_mul_pd(gain, LoadFrame(L, R, i))));
    StoreFrame(L, R, i, y);
    // std::max(peak, |y|): a NaN sample leaves the peak as it was.
    peak = _mm_max_pd(_mm_and_pd(y, magnitude), peak);
  }
  _mm_storel_pd(&peakL, peak);
  _mm_storeh_pd(&peakR, peak);
}

void KromVelto::ApplyVolumeAndLimit(double* L, double* R, int n, double& peakL, double& peakR) {
  if (m_VolumeSmoother.Settled(m_Values[kSlotVolume]) && m_BalanceSmoother.Settled(m_Values[kSlotBalance])) {
    // The gains of the frame loop, held for the block: frames side by side.
    const double v = m_VolumeSmoother.state;
    const double p = m_BalanceSmoother.state;
    const double limit = m_Values[kSlotLimitOutput] > 0.0 ? kLimitedClipLevel : kClipLevel;
    const double gainL = p < 0.5 ? v : (1.0 - 2.0 * (p - 0.5)) * v;
    const double gainR = p < 0.5 ? 2.0 * p * v : v;
    Quarnholt::OutputLimit::Settled(L, R, n, gainL, gainR, limit, peakL, peakR);
  } else {
    ApplyVolumeAndLimitMoving(L, R, n, peakL, peakR);
  }
}

void KromVelto::FeedDisplays(const double* L, const double* R, int n, int page) {
  if (page == kAboutPage) {
    m_LevelEyes.FollowBlock(L, R, n);
    if (LeftEye) LeftEye->MarkChanged(false);
    if (RightEye) RightEye->MarkChanged(false);
  }
  if (page != kScopePage) return;
  if (ScopeView && !ScopeFrozen.load(std::memory_order_relaxed)) ScopeView->MarkChanged(false);
  const double window = ScopeWindowSeconds.load(std::memory_order_relaxed);
  const double span = std::isfinite(window) ? std::max(0.0, window * GetSampleRate()) : 0.0;
  const std::uint64_t decimation =
      std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::min(span, 1e12)) / ScopeRing::kPoints);
  const bool frozen = ScopeFrozen.load(std::memory_order_relaxed);
  for (int i = 0; i < n; ++i) {
    if (m_ScopeDecimationCounter % decimation == 0 && !frozen) {
      const double* feed = m_ScopeFeed.Frame(i);
      ScopePoint point;
      point.left = i + 1 < n ? (L[i] + L[i + 1]) * 0.5 : L[i];
      point.right = i + 1 < n ? (R[i] + R[i + 1]) * 0.5 : R[i];
      point.lfo1 = feed[0];
      point.lfo2 = feed[1];
      point.lfo3 = feed[2];
      point.volumeEnvelope = m_VolumeEnvelopeBuffer.values[i];
      point.filterEnvelope = m_FilterEnvelopeBuffer.values[i];
      m_ScopeRing.Store(point);
    }
    ++m_ScopeDecimationCounter;
  }
}

void KromVelto::ResetScopeBuffer() {
  if (ScopeFrozen.load()) return;
  m_ScopeRing.Reset();
}

// ---- State chunk.

bool KromVelto::SaveStateChunk(StateChunk* chunk) {
  auto lock = Lock();
  chunk->PutInt32(kStateCount);
  const DistortionCurve* curve = m_DisplayDistortion.DistortionUnit().CurrentCurve();
  for (int i = 0; i < kCurvePoints; ++i)
    chunk->PutDouble(curve && i < curve->PointCount() ? curve->Points()[i] : 0.0);
  return SerializeParams(chunk);
}

int KromVelto::CheckStateChunk(const StateChunk& chunk, int position) const {
  std::int32_t count = 0;
  int p = chunk.GetInt32(&count, position);
  if (p < 0 || count != kStateCount || !chunk.Fits(position, kStateBodyBytes)) return -1;
  for (int i = 0; i < kStateCount; ++i) {
    double v = 0.0;
    p = chunk.GetDouble(&v, p);
    if (!std::isfinite(v)) return -1;
  }
  return p;
}

namespace {

// A state's parameters as applying them leaves them, without the engine: its own copy of the
// parameters, and the SetParamFromEditor of the engine's rules made on that copy.
struct PreparedParams {
  std::vector<PluginParameter>& params;
  double tempo;
  double Value(int index) const { return params[static_cast<std::size_t>(index)].Value(); }
  void Store(int index, double value) { params[static_cast<std::size_t>(index)].Set(value); }
  void Set(int index, double normalised) {
    if (std::isnan(normalised)) return;
    PluginParameter& p = params[static_cast<std::size_t>(index)];
    p.SetNormalized(normalised);
    LfoRules<PreparedParams>::Follow(*this, index, p.Value());
  }
  double Tempo() const { return tempo; }
};

}  // namespace

bool KromVelto::PrepareStoredState(const StateChunk& chunk, int position, StateLoadContext& context,
                                   StateChunk* out) const {
  if (!out || CheckStateChunk(chunk, position) < 0 || static_cast<int>(context.params.size()) != NParams())
    return false;
  // As LoadStateChunk reads it and SaveStateChunk writes it back: the curve clamped (every
  // curve holds its 512 points), each value clamped into its range (every one is read, so the
  // context's values before do not matter), then the rules that applying every parameter in
  // order runs.
  out->Clear();
  out->Reserve(kStateBodyBytes);
  out->PutInt32(kStateCount);
  int p = position + 4;
  for (int i = 0; i < kCurvePoints; ++i) {
    double point = 0.0;
    p = chunk.GetDouble(&point, p);
    out->PutDouble(std::clamp(point, -1.0, 1.0));
  }
  PreparedParams prepared{context.params, context.tempo};
  for (PluginParameter& param : prepared.params) {
    double v = 0.0;
    p = chunk.GetDouble(&v, p);
    param.Set(v);
  }
  for (int i = 0; i < NParams(); ++i) LfoRules<PreparedParams>::Follow(prepared, i, prepared.Value(i));
  for (const PluginParameter& param : prepared.params) out->PutDouble(param.Value());
  return true;
}

void KromVelto::ParamsStored() {
  // Applying a parameter reads others from the current values (the LFO link copy reads the
  // links): every loaded value is there before the first is applied, so a loaded state never
  // mixes with the one before it.
  for (int i = 0; i < NParams(); ++i) {
    const int slot = ProgramValues::SlotForIndex(i);
    if (slot != ProgramSlot::kNone) m_Values.Store(slot, GetParam(i)->Value());
  }
}

int KromVelto::LoadStateChunk(const StateChunk* chunk, int position) {
  auto lock = Lock();
  if (!chunk || CheckStateChunk(*chunk, position) < 0) return -1;
  int p = position + 4;
  for (DistortionStage* stage : {&m_DisplayDistortion, &m_AudioDistortion}) {
    DistortionCurve& stash = stage->DistortionUnit().StashCurve();
    if (stash.PointCount() != kCurvePoints) stash.Resize(kCurvePoints);
  }
  for (int i = 0; i < kCurvePoints; ++i) {
    double point = 0.0;
    p = chunk->GetDouble(&point, p);
    point = std::clamp(point, -1.0, 1.0);
    m_DisplayDistortion.DistortionUnit().StashCurve().Points()[i] = point;
    m_AudioDistortion.DistortionUnit().StashCurve().Points()[i] = point;
  }
  // Applying the curve type selects the factory curve; the stored one, edited or not, wins.
  const bool controlsFollowLater = m_ControlsFollowLater;
  m_ControlsFollowLater = true;
  const int result = UnserializeParams(chunk, p);
  m_ControlsFollowLater = controlsFollowLater;
  m_DisplayDistortion.DistortionUnit().CopyStashToCurrent();
  m_AudioDistortion.DistortionUnit().CopyStashToCurrent();
  RefreshCurveEditorFromDistortion();
  if (!m_ControlsFollowLater) RefreshParamControls();
  return result;
}
