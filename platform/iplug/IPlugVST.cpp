/*
 * Binds the plug-in framework to the VST 2.4 C interface by filling an AEffect record whose entry
 * points recover the IPlugVST instance through its object field. Host requests flow through
 * DispatcherEntry into Dispatch, which runs under the plug-in lock except for editor idle and a
 * chunk's parsing. Process entries share RunProcess, which takes the lock, asks for MIDI, reads
 * tempo and splits the host block into pieces no longer than the configured block size. Float
 * output is rendered into two double scratch vectors sized by ResizeScratch and then converted,
 * while double output is rendered in place.
 */
#include "platform/iplug/IPlugVST.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/iplug/DenormalGuard.h"
#include "platform/iplug/IGraphics.h"
#include "platform/iplug/TextCopy.h"

using namespace vst;

namespace {

constexpr VstInt32 kVstVersion = 2400;

// The packed 0xMMMMmmbb version as the effect record shows it: (major * 100 + minor) * 100 + bugfix.
VstInt32 DecimalVersion(std::int32_t packed) {
  // Example: packed 0x00010203 gives major 1, minor 2, bugfix 3, so (100 + 2) * 100 + 3 = 10203.
  const int major = (packed >> 16) & 0xFFFF;
  const int minor = (packed >> 8) & 0xFF;
  const int bugfix = packed & 0xFF;
  return (major * 100 + minor) * 100 + bugfix;
}

// Matches only when the text at ptr ends exactly after n characters; the length is measured with a
// bound of n + 1, so a longer string that starts with text fails.
bool SameText(const void* ptr, const char* text) {
  if (!ptr) return false;
  const std::size_t n = std::strlen(text);
  return BoundedLength(static_cast<const char*>(ptr), n + 1) == n &&
         std::memcmp(ptr, text, n) == 0;
}

}  // namespace

// object = this is what FromAEffect later recovers; the counts are copied once, so they reflect
// the base class as configured at construction.
IPlugVST::IPlugVST(HostCallback host, const PlugConfig& config) : IPlugBase(config), m_Host(host) {
  m_Effect.magic = kEffectMagic;
  m_Effect.dispatcher = &DispatcherEntry;
  m_Effect.process = &ProcessEntry;
  m_Effect.setParameter = &SetParameterEntry;
  m_Effect.getParameter = &GetParameterEntry;
  m_Effect.numPrograms = NPresets();
  m_Effect.numParams = NParams();
  m_Effect.numInputs = NInputs();
  m_Effect.numOutputs = NOutputs();
  m_Effect.flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing;
  if (config.stateAsChunks) m_Effect.flags |= effFlagsProgramChunks;
  if (config.isInstrument) m_Effect.flags |= effFlagsIsSynth;
  // Hosts size their editor frame from this before the editor window ever opens.
  m_Effect.flags |= effFlagsHasEditor;
  m_Effect.initialDelay = 0;
  m_Effect.ioRatio = 1.0f;
  m_Effect.object = this;
  m_Effect.uniqueID = config.uniqueId;
  m_Effect.version = DecimalVersion(config.packedVersion);
  m_Effect.processReplacing = &ProcessReplacingEntry;
  m_Effect.processDoubleReplacing = &ProcessDoubleReplacingEntry;
  // ERect is ordered top, left, bottom, right, so the height goes before the width here.
  m_EditorRect = ERect{0, 0, static_cast<std::int16_t>(kEditorHeight),
                       static_cast<std::int16_t>(kEditorWidth)};
}

// Clearing object makes FromAEffect yield null for this record from now on, so the C entries
// return early.
IPlugVST::~IPlugVST() { m_Effect.object = nullptr; }

IPlugVST* IPlugVST::FromAEffect(AEffect* effect) {
  // The magic check rejects records that were not filled by this constructor.
  if (!effect || effect->magic != kEffectMagic) return nullptr;
  return static_cast<IPlugVST*>(effect->object);
}

VstIntPtr IPlugVST::CallHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  // Without a host callback every request answers 0.
  return m_Host ? m_Host(&m_Effect, opcode, index, value, ptr, opt) : 0;
}

void IPlugVST::HostAutomate(int index, double normalised) {
  CallHost(audioMasterAutomate, index, 0, nullptr, static_cast<float>(normalised));
}
void IPlugVST::HostBeginEdit(int index) { CallHost(audioMasterBeginEdit, index); }
void IPlugVST::HostEndEdit(int index) { CallHost(audioMasterEndEdit, index); }
void IPlugVST::RequestHostDisplayUpdate() { CallHost(audioMasterUpdateDisplay); }
void IPlugVST::EditorAttached() { m_Effect.flags |= effFlagsHasEditor; }

double IPlugVST::HostTempoRaw() {
  // Passes the tempo-valid bit as the request; a null answer or one without that bit set gives
  // 0.0.
  const auto* info = reinterpret_cast<const VstTimeInfo*>(CallHost(audioMasterGetTime, 0, kVstTempoValid));
  if (!info || !(info->flags & kVstTempoValid)) return 0.0;
  return info->tempo;
}

// Grows only; on allocation failure both vectors are cut to their common size, so they always stay
// equal, and ProcessFloats then renders in smaller pieces or outputs silence.
void IPlugVST::ResizeScratch() {
  const std::size_t n = static_cast<std::size_t>(GetBlockSize());
  if (m_ScratchLeft.size() >= n) return;
  try {
    m_ScratchLeft.resize(n);
    m_ScratchRight.resize(n);
  } catch (const std::bad_alloc&) {
    m_ScratchLeft.resize(std::min(m_ScratchLeft.size(), m_ScratchRight.size()));
    m_ScratchRight.resize(m_ScratchLeft.size());
  }
}

VstIntPtr IPlugVST::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  // A state is read, checked and made ready before the lock is taken: only handing it to the
  // engine takes it (SetChunk), so the audio thread never waits for the reading.
  if (opcode == effSetChunk) return SetChunk(ptr, value, index != 0);
  auto lock = Lock();
  switch (opcode) {
    case effOpen:
      // Pushes every parameter's current value through HandleParamChange once the host opens the
      // effect.
      for (int i = 0; i < NParams(); ++i) HandleParamChange(i);
      return 0;
    case effSetProgram:
      // Out-of-range program numbers are ignored rather than clamped.
      if (value >= 0 && value < NPresets()) SelectPreset(static_cast<int>(value));
      return 0;
    case effGetProgram:
      return CurrentPresetIndex();
    case effSetProgramName:
      if (ptr) {
        char name[PresetSlot::kNameBytes];
        CopyText(name, sizeof name, static_cast<const char*>(ptr));
        SetCurrentPresetName(name);
      }
      return 0;
    case effGetProgramName:
      if (!ptr) return 0;
      // With no current preset the host still gets 1 and an empty name.
      if (const PresetSlot* slot = GetPreset(CurrentPresetIndex()))
        slot->CopyName(static_cast<char*>(ptr), kVstMaxProgNameLen);
      else
        CopyText(static_cast<char*>(ptr), kVstMaxProgNameLen, "");
      return 1;
    case effGetProgramNameIndexed: {
      const PresetSlot* slot = GetPreset(index);
      if (!slot || !ptr) return 0;
      slot->CopyName(static_cast<char*>(ptr), kVstMaxProgNameLen);
      return 1;
    }
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName: {
      const PluginParameter* p = GetParam(index);
      if (!p || !ptr) return 0;
      char* out = static_cast<char*>(ptr);
      if (opcode == effGetParamName)
        CopyText(out, kParamStringBytes, p->Name());
      else if (opcode == effGetParamLabel)
        CopyText(out, kParamStringBytes, p->UnitLabel());
      else
        p->FormatValue(out, kParamStringBytes);
      return 1;
    }
    case effCanBeAutomated: {
      const PluginParameter* p = GetParam(index);
      return p && p->IsDeclared() ? 1 : 0;
    }
    // The text is read in plain units and normalised against the range, e.g. min 20, max 20000 and
    // "10010" give (10010 - 20) / 19980 = 0.5; a range of zero or less maps to 0.
    case effString2Parameter: {
      PluginParameter* p = GetParam(index);
      if (!p || !ptr) return 0;
      char text[64];
      // Copied into a 64-byte local first, so strtod never scans the host's buffer directly.
      CopyText(text, sizeof text, static_cast<const char*>(ptr));
      char* end = nullptr;
      const double v = std::strtod(text, &end);
      if (end == text || !std::isfinite(v)) return 0;
      const double span = p->Max() - p->Min();
      SetParamFromHost(index, span > 0.0 ? (v - p->Min()) / span : 0.0);
      return 1;
    }
    case effSetSampleRate:
      // The engine is reset only when SetSampleRate reports true.
      if (SetSampleRate(opt)) {
        MarkResetDone();
        ResetEngine();
      }
      return 0;
    case effSetBlockSize:
      // Sizes above kMaxBlockSize are ignored; the scratch vectors grow before the reset so the
      // next block can use them.
      if (value <= kMaxBlockSize && SetBlockSize(static_cast<int>(value))) {
        ResizeScratch();
        MarkResetDone();
        ResetEngine();
      }
      return 0;
    case effSetBlockSizeAndSampleRate: {
      const bool rate = SetSampleRate(opt);
      const bool block = value <= kMaxBlockSize && SetBlockSize(static_cast<int>(value));
      if (block) ResizeScratch();
      if (rate || block) {
        MarkResetDone();
        ResetEngine();
      }
      return 0;
    }
    case effMainsChanged:
      // Activation asks the host for MIDI, and deactivation resets the engine so the next
      // activation starts clean.
      if (value) {
        SetActive(true);
        CallHost(audioMasterWantMidi, 0, 1);
      } else {
        SetActive(false);
        MarkResetDone();
        ResetEngine();
      }
      return 0;
    case effEditOpen:
      // ptr is the host's native window (an X11 Window id on Linux, an HWND on Windows).
      return GetGUI() && GetGUI()->OpenWindow(ptr) ? 1 : 0;
    case effEditClose:
      if (GetGUI()) GetGUI()->CloseWindow();
      return 1;
    case effEditIdle:
      // The editor paints without the plug-in lock, so the audio thread never waits for a paint.
      lock.unlock();
      if (GetGUI()) GetGUI()->Idle();
      return 1;
    case effEditGetRect:
      if (!ptr) return 0;
      *static_cast<ERect**>(ptr) = &m_EditorRect;
      return 1;
    case effGetChunk:
      return GetChunk(static_cast<void**>(ptr), index != 0);
    case effProcessEvents:
      ProcessEvents(static_cast<const VstEvents*>(ptr));
      return 1;
    case effGetOutputProperties: {
      if (index < 0 || index >= NOutputs() || !ptr) return 0;
      auto* pin = static_cast<VstPinProperties*>(ptr);
      std::memset(pin, 0, sizeof *pin);
      // Labels run "Out 1" to "Out 9"; index % 9 wraps, so index 9 is labelled "Out 1" again. The
      // stereo flag is set only when there are exactly two outputs.
      const char label[] = {'O', 'u', 't', ' ', static_cast<char>('1' + index % 9), '\0'};
      CopyText(pin->label, sizeof pin->label, label);
      CopyText(pin->shortLabel, sizeof pin->shortLabel, label);
      pin->flags = kVstPinIsActive | (NOutputs() == 2 ? kVstPinIsStereo : 0);
      return 1;
    }
    case effGetPlugCategory:
      return Config().isInstrument ? kPlugCategSynth : kPlugCategEffect;
    case effGetEffectName:
      if (!ptr) return 0;
      CopyText(static_cast<char*>(ptr), kVstMaxEffectNameLen, Config().effectName);
      return 1;
    case effGetVendorString:
      if (!ptr) return 0;
      CopyText(static_cast<char*>(ptr), kVstMaxVendorStrLen, Config().vendorName);
      return 1;
    case effGetProductString:
      if (!ptr) return 0;
      CopyText(static_cast<char*>(ptr), kVstMaxProductStrLen, Config().productName);
      return 1;
    case effGetVendorVersion:
      return m_Effect.version;
    case effCanDo:
      // Only these two MIDI strings answer 1; every other query answers 0.
      if (SameText(ptr, "receiveVstEvents") || SameText(ptr, "receiveVstMidiEvent")) return 1;
      return 0;
    case effGetVstVersion:
      return kVstVersion;
    case effSetProcessPrecision:
      return 1;
    default:
      return 0;
  }
}

// Program requests save one state; bank requests first store the live state into the current
// preset, then serialise every preset. The returned pointer points into m_HostChunk and is
// overwritten by the next call.
VstIntPtr IPlugVST::GetChunk(void** data, bool isProgram) {
  if (!data) return 0;
  StartStateChunk(&m_HostChunk);
  bool ok;
  if (isProgram) {
    ok = SaveStateChunk(&m_HostChunk);
  } else {
    ModifyCurrentPreset(nullptr);
    ok = SerializePresets(&m_HostChunk);
  }
  if (!ok) return 0;
  *data = m_HostChunk.Data();
  return m_HostChunk.Size();
}

VstIntPtr IPlugVST::SetChunk(const void* data, VstIntPtr size, bool isProgram) {
  // The magic and version are optional: without the magic, reading starts at 0 with version 0,
  // while a magic with no readable version is rejected.
  if (!data || size <= 0 || size > (1 << 30)) return 0;
  StateChunk chunk;
  if (!chunk.Assign(data, static_cast<std::size_t>(size))) return 0;
  int position = 0;
  std::uint32_t version = 0;
  std::uint32_t magic = 0;
  if (chunk.GetU32(&magic, 0) > 0 && magic == kChunkMagic) {
    position = chunk.GetU32(&version, 4) > 0 ? 8 : -1;
  }
  if (position < 0) return 0;
  // A bank request with no header or with a version below kChunkVersion falls through and is
  // loaded as a single program state.
  if (!isProgram && version >= kChunkVersion) {
    // Banks are parsed before the lock is taken; only the control refresh runs under it.
    if (UnserializePresets(&chunk, position) < 0) return 0;
    auto lock = Lock();
    RefreshParamControls();
    return 1;
  }
  // One program's state: the check and the reading are a few microseconds; applying it is the
  // engine's part, under the lock as one whole with storing it in the current program.
  auto lock = Lock();
  // Loading and storing into the current preset happen under one lock, so the audio thread never
  // sees one without the other.
  if (LoadStateChunk(&chunk, position) < 0) return 0;
  ModifyCurrentPreset(nullptr);
  RefreshParamControls();
  return 1;
}

void IPlugVST::ProcessEvents(const VstEvents* events) {
  // Non-MIDI events and null entries are skipped; negative offsets become 0, and the data bytes
  // are masked to 7 bits while the status byte is kept whole.
  if (!events || events->numEvents <= 0) return;
  for (VstInt32 i = 0; i < events->numEvents; ++i) {
    const VstEvent* e = events->events[i];
    if (!e || e->type != kVstMidiType) continue;
    const auto* midi = reinterpret_cast<const VstMidiEvent*>(e);
    MidiMessage m;
    m.offset = std::max<VstInt32>(0, midi->deltaFrames);
    m.status = static_cast<std::uint8_t>(midi->midiData[0]);
    m.data1 = static_cast<std::uint8_t>(midi->midiData[1]) & 0x7F;
    m.data2 = static_cast<std::uint8_t>(midi->midiData[2]) & 0x7F;
    ReceiveMidiMessage(&m);
  }
}

// Renders straight into the host's first two buffers in block-size pieces, e.g. 1000 frames with a
// block size of 256 give 256, 256, 256, 232.
void IPlugVST::ProcessDoubles(double** outputs, int frames) {
  EnsureReset();
  BeginHostBlock(frames);
  const int piece = std::max(1, GetBlockSize());
  for (int done = 0; done < frames; done += piece) {
    double* channels[2] = {outputs[0] + done, outputs[1] + done};
    ProcessBlock(nullptr, channels, std::min(piece, frames - done));
  }
}

// Renders into the double scratch vectors and converts each piece; accumulate adds to the host's
// samples. When no scratch is available, a replacing call gets silence and an accumulating call
// leaves the buffers untouched.
void IPlugVST::ProcessFloats(float** outputs, int frames, bool accumulate) {
  EnsureReset();
  ResizeScratch();
  BeginHostBlock(frames);
  const int piece = std::min<int>(std::max(1, GetBlockSize()), static_cast<int>(m_ScratchLeft.size()));
  if (piece <= 0) {
    if (!accumulate) {
      std::fill(outputs[0], outputs[0] + frames, 0.0f);
      std::fill(outputs[1], outputs[1] + frames, 0.0f);
    }
    return;
  }
  double* channels[2] = {m_ScratchLeft.data(), m_ScratchRight.data()};
  for (int done = 0; done < frames; done += piece) {
    const int n = std::min(piece, frames - done);
    ProcessBlock(nullptr, channels, n);
    float* l = outputs[0] + done;
    float* r = outputs[1] + done;
    for (int i = 0; i < n; ++i) {
      const float left = static_cast<float>(channels[0][i]);
      const float right = static_cast<float>(channels[1][i]);
      l[i] = accumulate ? l[i] + left : left;
      r[i] = accumulate ? r[i] + right : right;
    }
  }
}

// ---- C entries. Each catches everything; a failed block answers silence.

VstIntPtr VST_CALL IPlugVST::DispatcherEntry(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                             VstIntPtr value, void* ptr, float opt) {
  IPlugVST* plug = FromAEffect(effect);
  if (!plug) return 0;
  try {
    // The lock comes from plug, so its scope ends before plug is deleted.
    if (opcode == effClose) {
      {
        auto lock = plug->Lock();
        plug->DestroyEditor();
      }
      delete plug;
      return 1;
    }
    return plug->Dispatch(opcode, index, value, ptr, opt);
  } catch (...) {
    return 0;
  }
}

template <typename Sample>
static void Silence(Sample** outputs, int channels, VstInt32 frames) {
  // Null channel pointers are skipped.
  if (!outputs || frames <= 0) return;
  for (int c = 0; c < channels; ++c)
    if (outputs[c]) std::fill(outputs[c], outputs[c] + frames, Sample(0));
}

template <typename Sample, typename Body>
void IPlugVST::RunProcess(AEffect* effect, Sample** outputs, VstInt32 frames, bool replacing,
                          Body&& body) {
  IPlugVST* plug = FromAEffect(effect);
  // Two output channels and a positive frame count are required; otherwise the buffers are left
  // untouched.
  if (!plug || !outputs || !outputs[0] || !outputs[1] || frames <= 0) return;
  try {
    DenormalGuard guard;
    auto lock = plug->Lock();
    // MIDI is requested and tempo read on every block, both under the lock.
    plug->CallHost(audioMasterWantMidi, 0, 1);
    plug->ReadHostTempo();
    body(*plug);
  } catch (...) {
    // Non-replacing calls leave the buffers as they are when something is thrown.
    if (replacing) Silence(outputs, 2, frames);
  }
}

void VST_CALL IPlugVST::ProcessEntry(AEffect* effect, float** /*inputs*/, float** outputs,
                                     VstInt32 frames) {
  RunProcess(effect, outputs, frames, false,
             [&](IPlugVST& plug) { plug.ProcessFloats(outputs, frames, true); });
}

void VST_CALL IPlugVST::ProcessReplacingEntry(AEffect* effect, float** /*inputs*/, float** outputs,
                                              VstInt32 frames) {
  RunProcess(effect, outputs, frames, true,
             [&](IPlugVST& plug) { plug.ProcessFloats(outputs, frames, false); });
}

void VST_CALL IPlugVST::ProcessDoubleReplacingEntry(AEffect* effect, double** /*inputs*/,
                                                    double** outputs, VstInt32 frames) {
  RunProcess(effect, outputs, frames, true,
             [&](IPlugVST& plug) { plug.ProcessDoubles(outputs, frames); });
}

void VST_CALL IPlugVST::SetParameterEntry(AEffect* effect, VstInt32 index, float value) {
  IPlugVST* plug = FromAEffect(effect);
  if (!plug) return;
  try {
    // A failure here is swallowed, since the host expects no result.
    plug->SetParamFromHost(index, value);
  } catch (...) {
  }
}

float VST_CALL IPlugVST::GetParameterEntry(AEffect* effect, VstInt32 index) {
  IPlugVST* plug = FromAEffect(effect);
  if (!plug) return 0.0f;
  try {
    auto lock = plug->Lock();
    const PluginParameter* p = plug->GetParam(index);
    // Unknown indices read as 0.
    return p ? static_cast<float>(p->GetNormalized()) : 0.0f;
  } catch (...) {
    return 0.0f;
  }
}
