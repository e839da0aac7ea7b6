#include "core/KromVelto.h"

#include <algorithm>
#include <cmath>

#include "base/ClampBufferToUnit.h"
#include "base/DrySubMix.h"
#include "base/OutputLimit.h"
#include "core/ParameterApplication.h"
#include "presets/FactoryPresets.h"

namespace {

constexpr std::int32_t kPackedVersion = 0x00010801;
constexpr std::int32_t kUniqueId = 0x6172746F;
namespace P = ParameterIndex;

// Slots the output stage reads.
constexpr int kSlotSubAmount = ProgramSlot::SlotOf(P::kSubOscAmount);
constexpr int kSlotSubSolo = ProgramSlot::SlotOf(P::kSubOscSolo);
constexpr int kSlotSubToFilter = ProgramSlot::SlotOf(P::kSubOscToFilter);
constexpr int kSlotEnvToDistortion = ProgramSlot::SlotOf(P::kFilterEnvelopeToDistortion);
constexpr int kSlotEnvToShaper = ProgramSlot::SlotOf(P::kFilterEnvelopeToDynamicShaper);
constexpr int kSlotBypassAll = ProgramSlot::SlotOf(P::kBypassAllEffects);
constexpr int kSlotLimitOutput = ProgramSlot::SlotOf(P::kLimitOutput);
constexpr int kSlotBalance = ProgramSlot::SlotOf(P::kOutputStereoPanning);
constexpr int kSlotDryWet = ProgramSlot::SlotOf(P::kOutputDryWetMix);
constexpr int kSlotVolume = ProgramSlot::SlotOf(P::kOutputVolume);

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
    plug->EditorSide().LastNoteFrequencyHz.store(hz, std::memory_order_relaxed);
    plug->EditorSide().LastNote.store(note, std::memory_order_relaxed);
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
  m_EditorSide.Graphics = nullptr;
  m_VoiceSum.Release();
  m_SubLayer.Release();
  m_VolumeEnvelopeBuffer.Release();
  m_FilterEnvelopeBuffer.Release();
  m_ScopeFeed.Release();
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
  TakeEditorRequests();

  for (int i = 0; i < n; ++i) {
    m_MidiReceiver.Advance();
    m_Voices.Tick();
  }
  // The envelope sums and the scope feed are made only for what reads them this block: the
  // distortion's envelope inputs and the scope page.
  const int page = m_EditorSide.CurrentPage.load(std::memory_order_relaxed);
  const bool feedScope = page == KromVeltoEditorSide::kScopePage;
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
    // "Filter Envelope To Distortion" hands the distortion the volume envelope, whatever its name
    // says: the factory programs and stored sounds were voiced with it so.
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
  const bool peakReset = m_EditorSide.PendingPeakReset.exchange(false);
  if (peakReset) {
    peakL = 0.0;
    peakR = 0.0;
  }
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
  NotifyEditorDisplays(page, peakRose || peakReset);
}

// Dry/wet against the untouched voice sum, then the sub layer; smoothers that have settled are
// held as constants for the block (the same numbers, without the per-frame chain).
void KromVelto::MixDryAndSub(double* L, double* R, int n) {
  if (m_DryWetSmoother.Settled(m_Values[kSlotDryWet]) && m_SubSmoother.Settled(m_Values[kSlotSubAmount])) {
    Quarnholt::DrySubMix::Settled(L, R, m_VoiceSum.left, m_VoiceSum.right, m_SubLayer.left, n,
                                  m_DryWetSmoother.state, m_SubSmoother.state,
                                  m_Values[kSlotSubSolo] == 1.0);
  } else {
    Quarnholt::DrySubMix::Moving(L, R, m_VoiceSum.left, m_VoiceSum.right, m_SubLayer.left, n, m_DryWetSmoother,
                                 m_Values[kSlotDryWet], m_SubSmoother, m_Values[kSlotSubAmount],
                                 m_Values[kSlotSubSolo] == 1.0);
  }
}

// Volume and balance, then the output limit; the held peaks follow the limited output.
void KromVelto::ApplyVolumeAndLimit(double* L, double* R, int n, double& peakL, double& peakR) {
  const double limit = m_Values[kSlotLimitOutput] > 0.0 ? kLimitedClipLevel : kClipLevel;
  if (m_VolumeSmoother.Settled(m_Values[kSlotVolume]) && m_BalanceSmoother.Settled(m_Values[kSlotBalance])) {
    // The gains of the frame loop, held for the block: frames side by side.
    const double v = m_VolumeSmoother.state;
    const double p = m_BalanceSmoother.state;
    const double gainL = p < 0.5 ? v : (1.0 - 2.0 * (p - 0.5)) * v;
    const double gainR = p < 0.5 ? 2.0 * p * v : v;
    Quarnholt::OutputLimit::Settled(L, R, n, gainL, gainR, limit, peakL, peakR);
  } else {
    Quarnholt::OutputLimit::Moving(L, R, n, m_VolumeSmoother, m_Values[kSlotVolume], m_BalanceSmoother,
                                   m_Values[kSlotBalance], limit, peakL, peakR);
  }
}

void KromVelto::FeedDisplays(const double* L, const double* R, int n, int page) {
  if (page == KromVeltoEditorSide::kAboutPage) m_LevelEyes.FollowBlock(L, R, n);
  if (page != KromVeltoEditorSide::kScopePage) return;
  const double window = m_EditorSide.ScopeWindowSeconds.load(std::memory_order_relaxed);
  const double span = std::isfinite(window) ? std::max(0.0, window * GetSampleRate()) : 0.0;
  const std::uint64_t decimation =
      std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::min(span, 1e12)) / ScopeRing::kPoints);
  const bool frozen = m_EditorSide.ScopeFrozen.load(std::memory_order_relaxed);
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
  if (m_EditorSide.ScopeFrozen.load()) return;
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
    ParameterApplication::LfoRules<PreparedParams>::Follow(*this, index, p.Value());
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
  for (int i = 0; i < NParams(); ++i) ParameterApplication::LfoRules<PreparedParams>::Follow(prepared, i, prepared.Value(i));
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
