/*
 * Implements the plug-in base: parameter changes from the host and the editor, edit begin and end
 * bookkeeping, program slots with their state chunks, and the set-up limits. A parameter change
 * takes the recursive lock and stores the normalised value. It then reports that value to the host
 * (editor side) or passes it to the editor (host side), and HandleParamChange applies it. A state
 * is the parameters as doubles; a bank is each slot's name, a used flag and, if used, its state,
 * optionally followed by the current-program trailer. Bank loads check the whole chunk and prepare
 * slot states outside the lock, then install them under it.
 */
#include "platform/iplug/IPlugBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/iplug/IGraphics.h"

namespace {

// "in-out in-out ...": the widest configuration (most outputs) wins.
void ParseChannelConfigs(const char* text, int* inputs, int* outputs) {
  *inputs = 0;
  *outputs = 0;
  // A null text reads as empty, leaving zero inputs and zero outputs.
  const char* p = text ? text : "";
  while (*p) {
    char* end = nullptr;
    const long in = std::strtol(p, &end, 10);
    // Parsing stops at the first token that is not a number followed by a dash; configurations
    // read so far stand. For "1-1 2-2 0-2" the result is 0 inputs and 2 outputs, since an equal
    // output count also replaces the earlier one.
    if (end == p || *end != '-') break;
    p = end + 1;
    const long out = std::strtol(p, &end, 10);
    if (end == p) break;
    p = end;
    if (out >= *outputs) {
      *outputs = static_cast<int>(out);
      *inputs = static_cast<int>(in);
    }
    while (*p == ' ') ++p;
  }
}

// How often a bank is made ready again when the host tempo moved meanwhile.
constexpr int kPrepareAttempts = 3;

}  // namespace

IPlugBase::IPlugBase(const PlugConfig& config)
    : m_Config(config),
      m_Params(static_cast<std::size_t>(std::max(0, config.parameterCount))),
      m_Presets(static_cast<std::size_t>(std::max(0, config.presetCount))) {
  ParseChannelConfigs(config.channelConfigs, &m_Inputs, &m_Outputs);
}

IPlugBase::~IPlugBase() { DestroyEditor(); }

void IPlugBase::ProcessBlock(double** /*inputs*/, double** outputs, int frames) {
  // Every output buffer is filled with silence and the inputs are ignored; outputs must hold
  // NOutputs() buffers of frames samples.
  for (int c = 0; c < m_Outputs; ++c) std::fill(outputs[c], outputs[c] + frames, 0.0);
}

int IPlugBase::CheckStateChunk(const StateChunk& chunk, int position) const {
  // The default state is one 8-byte double per parameter. 64-bit arithmetic keeps a large
  // parameter count from overflowing int before the fit check.
  const std::int64_t bytes = static_cast<std::int64_t>(NParams()) * 8;
  return chunk.Fits(position, bytes) ? position + static_cast<int>(bytes) : -1;
}

void IPlugBase::SetParamFromEditor(int index, double normalised) {
  auto lock = Lock();
  PluginParameter* p = GetParam(index);
  // An unknown index or a NaN value changes nothing. The host hears what the parameter stored,
  // read back through GetNormalized, not the raw argument.
  if (!p || std::isnan(normalised)) return;
  p->SetNormalized(normalised);
  HostAutomate(index, p->GetNormalized());
  HandleParamChange(index);
}

void IPlugBase::SetParamFromHost(int index, double normalised) {
  auto lock = Lock();
  PluginParameter* p = GetParam(index);
  if (!p || std::isnan(normalised)) return;
  p->SetNormalized(normalised);
  // The editor receives the stored value through SetParameterFromPlug, which moves its controls
  // without calling back into this method.
  if (m_Editor) m_Editor->SetParameterFromPlug(index, p->GetNormalized());
  HandleParamChange(index);
}

void IPlugBase::BeginEditFromEditor(int index) {
  // OpenEdits decides whether this is the parameter's first begin, and only then does the host
  // hear it; End likewise reports only the end that closes an open edit.
  if (m_EditorEdits.Begin(index)) HostBeginEdit(index);
}

void IPlugBase::EndEditFromEditor(int index) {
  if (m_EditorEdits.End(index)) HostEndEdit(index);
}

void IPlugBase::EndEditsFromEditor() {
  for (int index : m_EditorEdits.TakeAll()) HostEndEdit(index);
}

void IPlugBase::ReportAllParamsToHost() {
  auto lock = Lock();
  for (int i = 0; i < NParams(); ++i) HostAutomate(i, m_Params[i].GetNormalized());
}

void IPlugBase::RefreshParamControls() {
  if (!m_Editor) return;
  // The whole parameter array goes over at once, so the editor updates every bound control in one
  // pass.
  m_Editor->SetParametersFromPlug(m_Params.data(), NParams());
}

PresetSlot* IPlugBase::FirstFreePreset() {
  for (PresetSlot& slot : m_Presets) {
    // Slots are filled in index order; null when every slot is used, so both Add methods then
    // answer false.
    if (!slot.initialised) return &slot;
  }
  return nullptr;
}

bool IPlugBase::AddPresetFromState(const char* name, const StateChunk* chunk) {
  PresetSlot* slot = FirstFreePreset();
  if (!slot) return false;
  slot->initialised = true;
  slot->SetName(name);
  StateChunk& state = slot->NewState();
  if (chunk) state.PutChunk(*chunk);
  return true;
}

bool IPlugBase::AddPresetSharingState(const char* name, const StateChunk* shared) {
  PresetSlot* slot = FirstFreePreset();
  if (!slot) return false;
  slot->initialised = true;
  slot->SetName(name);
  slot->NewState();
  slot->shared = shared;
  return true;
}

bool IPlugBase::SelectPreset(int index) {
  auto lock = Lock();
  if (index < 0 || index >= NPresets()) return false;
  PresetSlot& slot = m_Presets[index];
  if (slot.initialised) {
    // A stored state that fails to load or reads nothing (a result of 0 or less) leaves the
    // current program unchanged.
    if (LoadStateChunk(&slot.State(), 0) <= 0) return false;
  } else {
    // An unused slot becomes a user preset holding the present state. It is named by counting the
    // slots whose names contain "user preset": with two such, it becomes "user preset 3".
    int users = 0;
    for (const PresetSlot& s : m_Presets) {
      char other[PresetSlot::kNameBytes];
      s.CopyName(other, sizeof other);
      if (std::strstr(other, "user preset")) ++users;
    }
    char name[PresetSlot::kNameBytes];
    std::snprintf(name, sizeof name, "%s %d", "user preset", users + 1);
    slot.initialised = true;
    slot.SetName(name);
    SaveStateChunk(&slot.NewState());
  }
  m_CurrentPreset = index;
  RefreshParamControls();
  return true;
}

void IPlugBase::ModifyCurrentPreset(const char* name) {
  auto lock = Lock();
  if (m_CurrentPreset < 0 || m_CurrentPreset >= NPresets()) return;
  PresetSlot& slot = m_Presets[m_CurrentPreset];
  // The slot is overwritten with the present state and marked used; a null or empty name keeps the
  // old name.
  SaveStateChunk(&slot.NewState());
  slot.initialised = true;
  if (name && *name) slot.SetName(name);
}

void IPlugBase::SetCurrentPresetName(const char* name) {
  auto lock = Lock();
  if (m_CurrentPreset >= 0 && m_CurrentPreset < NPresets())
    m_Presets[m_CurrentPreset].SetName(name);
}

void IPlugBase::StartStateChunk(StateChunk* chunk) const {
  chunk->Clear();
  chunk->PutU32(kChunkMagic);
  chunk->PutU32(kChunkVersion);
}

bool IPlugBase::SerializeParams(StateChunk* chunk) {
  auto lock = Lock();
  // Each parameter's own Value(), not its normalised value, is written in declaration order.
  for (const PluginParameter& p : m_Params) chunk->PutDouble(p.Value());
  return true;
}

int IPlugBase::UnserializeParams(const StateChunk* chunk, int position) {
  auto lock = Lock();
  // Every value is stored before any is applied, so no parameter is applied against the values
  // of the previous sound.
  for (PluginParameter& p : m_Params) {
    // After a failed read has made position negative, the remaining parameters are left alone and
    // the negative position is returned.
    if (position < 0) break;
    double v = 0.0;
    position = chunk->GetDouble(&v, position);
    // A NaN or infinite stored value becomes 0.0.
    p.Set(std::isfinite(v) ? v : 0.0);
  }
  ParamsStored();
  // Values are applied in index order, only after ParamsStored, once every value is in place.
  for (int i = 0; i < NParams(); ++i) HandleParamChange(i);
  return position;
}

bool IPlugBase::SerializePresets(StateChunk* chunk) {
  auto lock = Lock();
  for (const PresetSlot& slot : m_Presets) {
    char name[PresetSlot::kNameBytes];
    // Each slot is written as a u32 name length, the name bytes, a u8 used flag and, only when
    // used, its state.
    const std::uint32_t length = static_cast<std::uint32_t>(slot.CopyName(name, sizeof name));
    chunk->PutU32(length);
    chunk->PutBytes(name, length);
    chunk->PutU8(slot.initialised ? 1 : 0);
    if (slot.initialised) chunk->PutChunk(slot.State());
  }
  // Hosts that restore a song from the bank alone never set the program afterwards.
  chunk->PutU32(kCurrentProgramTag);
  // The trailer is this u32 tag followed by the u32 current index, kCurrentProgramTrailerBytes in
  // all.
  chunk->PutU32(static_cast<std::uint32_t>(m_CurrentPreset));
  return true;
}

IPlugBase::StateLoadContext IPlugBase::TakeStateLoadContext() {
  auto lock = Lock();
  // The parameters and tempo are copied under the lock, so states can be prepared from the copy
  // without it.
  return StateLoadContext{m_Params, m_HostTempo};
}

int IPlugBase::UnserializePresets(StateChunk* chunk, int position) {
  struct Entry {
    int namePosition;
    std::uint32_t nameLength;
    bool initialised;
    int statePosition;
  };
  std::vector<Entry> entries;
  entries.reserve(m_Presets.size());
  // The whole bank is read, checked and made ready without the lock, so that the audio thread
  // never waits for it; a bad entry changes nothing.
  int p = position;
  for (std::size_t i = 0; i < m_Presets.size(); ++i) {
    Entry e{};
    p = chunk->GetU32(&e.nameLength, p);
    // A name must fit inside the chunk before it is recorded; any failure returns -1 before any
    // slot is touched.
    if (p < 0 || !chunk->Fits(p, static_cast<std::int64_t>(e.nameLength))) return -1;
    e.namePosition = p;
    p += static_cast<int>(e.nameLength);
    std::uint8_t flag = 0;
    p = chunk->GetU8(&flag, p);
    // A flag other than 0 or 1 rejects the whole bank.
    if (p < 0 || flag > 1) return -1;
    e.initialised = flag == 1;
    e.statePosition = p;
    if (e.initialised) {
      // CheckStateChunk only measures the state, so the bank's later entries can be checked before
      // anything is applied.
      p = CheckStateChunk(*chunk, p);
      if (p < 0) return -1;
    }
    entries.push_back(e);
  }
  // A bank is exactly its entries, with or without the current-program trailer; anything else
  // after them means it is something else.
  int current = -1;  // without the trailer, the receiver's current program stays current
  // Extra bytes must be exactly the trailer with an index below the slot count: with 4 slots,
  // index 4 rejects the bank.
  if (p != chunk->Size()) {
    std::uint32_t tag = 0;
    std::uint32_t index = 0;
    const int end = chunk->GetU32(&index, chunk->GetU32(&tag, p));
    if (end != chunk->Size() || tag != kCurrentProgramTag || index >= m_Presets.size()) return -1;
    current = static_cast<int>(index);
    p = end;
  }
  struct Ready {
    char name[PresetSlot::kNameBytes] = {};
    StateChunk state;
  };
  std::vector<Ready> ready(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Names longer than a slot holds are cut to kNameBytes - 1 bytes; the zero-initialised array
    // terminates them.
    const std::size_t n = std::min<std::size_t>(entries[i].nameLength, PresetSlot::kNameBytes - 1);
    std::memcpy(ready[i].name, chunk->Data() + entries[i].namePosition, n);
  }
  // Each slot's state as the slot would store it after a load through the engine. It depends
  // on the host tempo (synced LFO rates): made again if the tempo moved in the meantime.
  const auto prepare = [&](StateLoadContext context) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].initialised &&
          !PrepareStoredState(*chunk, entries[i].statePosition, context, &ready[i].state))
        return false;
    }
    return true;
  };
  // The lock is taken only after each preparation, to compare the tempo that preparation used with
  // the present one.
  std::unique_lock<std::recursive_mutex> lock(m_Mutex, std::defer_lock);
  bool prepared = false;
  bool preparable = true;
  // Up to kPrepareAttempts tries are made: prepare from a fresh context, lock, and keep the result
  // only if the tempo is unchanged, otherwise unlock and try again. A plug-in that cannot prepare
  // ends the loop at once.
  for (int attempt = 0; attempt < kPrepareAttempts && preparable && !prepared; ++attempt) {
    const StateLoadContext context = TakeStateLoadContext();
    preparable = prepare(context);
    if (!preparable) break;
    lock.lock();
    prepared = m_HostTempo == context.tempo;
    if (!prepared) lock.unlock();
  }
  // From here on the lock is held for every slot write, however the loop ended.
  if (!lock.owns_lock()) lock.lock();
  // A host that changes its tempo all the time: made ready under the lock, which still spares
  // the engine a load per slot.
  if (preparable && !prepared) prepared = prepare(TakeStateLoadContext());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    PresetSlot& slot = m_Presets[i];
    slot.SetName(ready[i].name);
    StateChunk& state = slot.NewState();
    if (prepared) {
      // The slot's old buffer goes with the prepared ones, freed after the lock.
      std::swap(state, ready[i].state);
      slot.initialised = e.initialised;
    } else {
      // In the fallback, each used slot's state is loaded through the engine and saved back; a
      // slot whose load fails is marked unused.
      slot.initialised = e.initialised && LoadStateChunk(chunk, e.statePosition) >= 0;
      if (slot.initialised) SaveStateChunk(&state);
    }
  }
  // SelectPreset takes the lock again, which the recursive mutex allows; without a trailer the
  // current index is reloaded from its new state.
  SelectPreset(current >= 0 ? current : m_CurrentPreset.load());
  PresetsChanged();
  lock.unlock();
  return p;
}

void IPlugBase::ReadHostTempo() {
  const double tempo = HostTempoRaw();
  // Non-finite, zero or negative tempos are stored as 0.0, meaning the host gave none.
  m_HostTempo = std::isfinite(tempo) && tempo > 0.0 ? tempo : 0.0;
}

void IPlugBase::AttachEditor(IGraphics* editor) {
  auto lock = Lock();
  // Controls are set from the parameters at once, so a newly attached editor shows the current
  // values before EditorAttached runs.
  m_Editor = editor;
  RefreshParamControls();
  EditorAttached();
}

bool IPlugBase::SetSampleRate(double rate) {
  // NaN, infinite, non-positive and above-limit rates are rejected, keeping the previous rate.
  if (!std::isfinite(rate) || rate <= 0.0 || rate > kMaxSampleRate) return false;
  m_SampleRate = rate;
  return true;
}

bool IPlugBase::SetBlockSize(int frames) {
  if (frames < 1 || frames > kMaxBlockSize) return false;
  m_BlockSize = frames;
  return true;
}

void IPlugBase::DestroyEditor() {
  if (!m_Editor) return;
  // Closing the window first ends any gesture in progress; deleting the editor then deletes every
  // control it holds.
  m_Editor->CloseWindow();
  delete m_Editor;
  m_Editor = nullptr;
}

void IPlugBase::EnsureReset() {
  // ResetEngine runs at most once; MarkResetDone lets a set-up path skip it.
  if (m_ResetDone) return;
  m_ResetDone = true;
  ResetEngine();
}
