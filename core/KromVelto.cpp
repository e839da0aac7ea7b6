#include "core/KromVelto.h"

#include <algorithm>
#include <cmath>

#include "editor/layout/ParameterTable.h"

namespace {

constexpr std::int32_t kPackedVersion = 0x00010801;
constexpr std::int32_t kUniqueId = 0x6172746F;
constexpr int kGlobalTransposeIndex = 85;
constexpr int kFirstEffectIndex = 96;
constexpr int kLastEffectIndex = 138;

// Slots the output stage reads.
constexpr int kSlotSubAmount = 80;
constexpr int kSlotSubSolo = 81;
constexpr int kSlotBypassAll = 133;
constexpr int kSlotLimitOutput = 134;
constexpr int kSlotBalance = 135;
constexpr int kSlotDryWet = 137;
constexpr int kSlotVolume = 138;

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
  m_Values.SetDefaults();
  InitReservedParams();
  DeclareParameters();
}

KromVelto::~KromVelto() {
  // The editor reads the engine while it paints: it goes before any member.
  DestroyEditor();
  m_VoiceSum.Release();
  m_SubLayer.Release();
  m_VolumeEnvelopeBuffer.Release();
  m_FilterEnvelopeBuffer.Release();
  m_ScopeFeed.Release();
}

void KromVelto::InitReservedParams() {
  DeclareParameterRange(GetParam(0), ParameterIndex::kFirstReserved, ParameterIndex::kCount - 1,
                        m_Values);
}

void KromVelto::DeclareParameters() {
  DeclareParameterRange(GetParam(0), 0, ParameterIndex::kFirstReserved - 1, m_Values);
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
}

void KromVelto::ApplyVoiceParam(int index, double value) {
  const int slot = ProgramValues::SlotForIndex(index);
  if (slot == ProgramSlot::kNone) return;
  m_Values[slot] = value;
  if (index == kGlobalTransposeIndex)
    m_Values[ProgramSlot::kTransposeRatio] = std::pow(2.0, 2.0 * value - 1.0);
}

void KromVelto::ApplyEffectParam(int index, double value) {
  const int slot = ProgramValues::SlotForIndex(index);
  if (slot == ProgramSlot::kNone) return;
  m_Values[slot] = value;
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
  m_MidiReceiver.Queue().ResizeForBlock(n);
}

void KromVelto::SetActive(bool active) {
  { auto lock = Lock(); }
  m_Active.store(active);
  if (active) RefreshTempoDependents();
}

void KromVelto::RefreshTempoDependents() {}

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

  m_VoiceSum.Clear(m_VoiceSum.size);
  m_SubLayer.Clear(m_SubLayer.size);
  m_VolumeEnvelopeBuffer.Clear(m_VolumeEnvelopeBuffer.size);
  m_FilterEnvelopeBuffer.Clear(m_FilterEnvelopeBuffer.size);
  m_ScopeFeed.Clear(m_ScopeFeed.size);

  for (int i = 0; i < n; ++i) m_MidiReceiver.Advance();

  std::copy(m_VoiceSum.left, m_VoiceSum.left + n, L);
  std::copy(m_VoiceSum.right, m_VoiceSum.right + n, R);

  // Dry/wet against the untouched voice sum.
  const double dryWet = m_Values[kSlotDryWet];
  for (int i = 0; i < n; ++i) {
    const double w = m_DryWetSmoother.Next(dryWet);
    L[i] = w * L[i] + (1.0 - w) * m_VoiceSum.left[i];
    R[i] = w * R[i] + (1.0 - w) * m_VoiceSum.right[i];
  }

  // The sub layer is mono: only its left channel is mixed.
  const double subAmount = m_Values[kSlotSubAmount];
  const bool subSolo = m_Values[kSlotSubSolo] == 1.0;
  for (int i = 0; i < n; ++i) {
    const double s = m_SubSmoother.Next(subAmount) * m_SubLayer.left[i];
    L[i] = subSolo ? s : L[i] + s;
    R[i] = subSolo ? s : R[i] + s;
  }

  const double volume = m_Values[kSlotVolume];
  const double balance = m_Values[kSlotBalance];
  for (int i = 0; i < n; ++i) {
    const double v = m_VolumeSmoother.Next(volume);
    const double p = m_BalanceSmoother.Next(balance);
    if (p < 0.5) {
      L[i] = v * L[i];
      R[i] = 2.0 * p * v * R[i];
    } else {
      L[i] = (1.0 - 2.0 * (p - 0.5)) * v * L[i];
      R[i] = v * R[i];
    }
  }

  const double limit = m_Values[kSlotLimitOutput] > 0.0 ? kLimitedClipLevel : kClipLevel;
  double peakL = m_HeldPeakLeft.load(std::memory_order_relaxed);
  double peakR = m_HeldPeakRight.load(std::memory_order_relaxed);
  for (int i = 0; i < n; ++i) {
    L[i] = std::clamp(L[i], -limit, limit);
    R[i] = std::clamp(R[i], -limit, limit);
    peakL = std::max(peakL, std::fabs(L[i]));
    peakR = std::max(peakR, std::fabs(R[i]));
  }
  if (PendingPeakReset.exchange(false)) {
    peakL = 0.0;
    peakR = 0.0;
  }
  m_HeldPeakLeft.store(peakL, std::memory_order_relaxed);
  m_HeldPeakRight.store(peakR, std::memory_order_relaxed);

  FeedDisplays(L, R, n);

  m_MidiReceiver.EndBlock(n);

  const double tempo = HostTempo();
  if (tempo != m_LastHostTempo) {
    m_LastHostTempo = tempo;
    RefreshTempoDependents();
  }
}

void KromVelto::FeedDisplays(const double* L, const double* R, int n) {
  if (CurrentPage.load(std::memory_order_relaxed) != kScopePage) return;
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
  // The distortion's current curve belongs here; until it exists the curve is silent.
  for (int i = 0; i < kCurvePoints; ++i) chunk->PutDouble(0.0);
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

int KromVelto::LoadStateChunk(StateChunk* chunk, int position) {
  auto lock = Lock();
  if (!chunk || CheckStateChunk(*chunk, position) < 0) return -1;
  // The stored curve goes to the distortion once it exists; the parameters follow it.
  return UnserializeParams(chunk, position + 4 + 8 * kCurvePoints);
}
