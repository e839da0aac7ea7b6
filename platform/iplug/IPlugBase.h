// The framework's plug-in base: parameters, program slots, state chunks, the recursive plug-in
// lock, and the operations an instrument overrides. The host binding lives in IPlugVST.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/iplug/MidiMessage.h"
#include "platform/iplug/OpenEdits.h"
#include "platform/iplug/PluginParameter.h"
#include "platform/iplug/PresetSlot.h"
#include "platform/iplug/StateChunk.h"

class IGraphics;

struct PlugConfig {
  int parameterCount = 0;
  int presetCount = 1;
  const char* channelConfigs = "0-2";
  const char* effectName = "";
  const char* productName = "";
  const char* vendorName = "";
  std::int32_t packedVersion = 0;  // 0xMMMMmmbb
  std::int32_t uniqueId = 0;
  const char* manufacturerCode = "";
  bool stateAsChunks = false;
  bool isInstrument = false;
  bool wantsMidi = false;
};

class IPlugBase {
 public:
  static constexpr std::uint32_t kChunkMagic = 0x70666674;
  static constexpr std::uint32_t kChunkVersion = 0x00010000;
  // After a bank's slots: this tag ("QhP1", version 1 of the trailer), then the u32 index of the
  // current program. Banks stored before it have no trailer.
  static constexpr std::uint32_t kCurrentProgramTag = 0x31506851;
  static constexpr int kCurrentProgramTrailerBytes = 8;
  static constexpr double kDefaultSampleRate = 44100.0;
  static constexpr int kDefaultBlockSize = 1024;
  // The set-up limits: every buffer sized from the rate or the block size stays within them.
  static constexpr int kMaxBlockSize = 1 << 16;     // frames
  static constexpr double kMaxSampleRate = 768000.0;  // Hz

  explicit IPlugBase(const PlugConfig& config);
  virtual ~IPlugBase();
  IPlugBase(const IPlugBase&) = delete;
  IPlugBase& operator=(const IPlugBase&) = delete;

  // ---- Overridable operations, in slot order.
  virtual void ResetEngine() {}
  virtual void HandleParamChange(int /*index*/) {}
  virtual void ProcessBlock(double** inputs, double** outputs, int frames);
  virtual void SetActive(bool /*active*/) {}
  virtual void ReceiveMidiMessage(MidiMessage* /*message*/) {}
  // Once per host block of frames, before the framework splits it into pieces of at most the
  // block size; the MIDI received since the last block belongs to this one.
  virtual void BeginHostBlock(int /*frames*/) {}
  virtual bool SaveStateChunk(StateChunk* chunk) { return SerializeParams(chunk); }
  virtual int LoadStateChunk(const StateChunk* chunk, int position) {
    return UnserializeParams(chunk, position);
  }
  // Checks, without applying anything, that a whole state starts at position; answers the
  // position after it, or -1. Bank loads use it so that a bad entry changes nothing.
  virtual int CheckStateChunk(const StateChunk& chunk, int position) const;
  // What a state load reads besides the state itself, copied under the lock so that states can
  // be made ready without it.
  struct StateLoadContext {
    std::vector<PluginParameter> params;  // their declarations, with the values of that moment
    double tempo = 0.0;                   // HostTempo() of that moment, BPM
  };
  StateLoadContext TakeStateLoadContext();
  // Into out, the state a slot stores after the whole state at position was loaded and stored
  // again (LoadStateChunk, then SaveStateChunk), worked out from the context alone, without
  // the engine or the lock; the context's parameter values are its own to use. False when the
  // state is not whole, or when the plug-in cannot do so: bank loads then load each slot's
  // state through the engine.
  virtual bool PrepareStoredState(const StateChunk& /*chunk*/, int /*position*/,
                                  StateLoadContext& /*context*/, StateChunk* /*out*/) const {
    return false;
  }
  virtual void PresetsChanged() {}
  // A whole state's values have been stored in the parameters and none applied yet.
  virtual void ParamsStored() {}
  // The editor is about to redraw, on the user-interface thread: the moment to turn what other
  // threads left in plain values into texts.
  virtual void EditorWillRedraw() {}

  // ---- Parameters.
  int NParams() const { return static_cast<int>(m_Params.size()); }
  PluginParameter* GetParam(int index) {
    return index >= 0 && index < NParams() ? &m_Params[index] : nullptr;
  }
  const PluginParameter* GetParam(int index) const {
    return index >= 0 && index < NParams() ? &m_Params[index] : nullptr;
  }
  // From the editor: under the lock, sets the normalised value, reports it to the host as
  // automation and applies it.
  void SetParamFromEditor(int index, double normalised);
  // From the host: sets and applies the value; the editor's controls follow without echo.
  void SetParamFromHost(int index, double normalised);
  // From the editor, on the user-interface thread: an edit of a parameter begins or ends. The
  // host hears a parameter's first begin and the end that closes it, never an end without its
  // begin.
  void BeginEditFromEditor(int index);
  void EndEditFromEditor(int index);
  // Ends, each once, every edit the editor began and has not ended: its gesture is over, let go
  // or cut short (the mouse taken away, the window closed or gone, the plug-in closed).
  void EndEditsFromEditor();
  bool EditOpenFromEditor(int index) const { return m_EditorEdits.IsOpen(index); }
  void ReportAllParamsToHost();
  void RefreshParamControls();

  // ---- Programs and state.
  int NPresets() const { return static_cast<int>(m_Presets.size()); }
  int CurrentPresetIndex() const { return m_CurrentPreset; }
  const PresetSlot* GetPreset(int index) const {
    return index >= 0 && index < NPresets() ? &m_Presets[index] : nullptr;
  }
  // The first free slot takes the name and a copy of the state.
  bool AddPresetFromState(const char* name, const StateChunk* chunk);
  // The first free slot takes the name and reads the state where it lies until the slot is
  // written: the state must never change and must outlive this plug-in.
  bool AddPresetSharingState(const char* name, const StateChunk* shared);
  bool SelectPreset(int index);
  void ModifyCurrentPreset(const char* name = nullptr);
  void SetCurrentPresetName(const char* name);
  void StartStateChunk(StateChunk* chunk) const;
  bool SerializeParams(StateChunk* chunk);
  int UnserializeParams(const StateChunk* chunk, int position);
  bool SerializePresets(StateChunk* chunk);
  int UnserializePresets(StateChunk* chunk, int position);

  // ---- Host information.
  // The host's tempo in BPM as the last processing block saw it; 0.0 before the first block and
  // when the host gives none (or a non-finite or non-positive one). Hosts fill their time
  // information only for processing, so it is never asked for at any other time.
  double HostTempo() const { return m_HostTempo; }
  double GetSampleRate() const { return m_SampleRate; }
  int GetBlockSize() const { return m_BlockSize; }
  virtual void RequestHostDisplayUpdate() {}

  // ---- Editor.
  void AttachEditor(IGraphics* editor);
  IGraphics* GetGUI() const { return m_Editor; }

  // ---- The plug-in lock: held for every host call and each whole processing block.
  std::recursive_mutex& Mutex() { return m_Mutex; }
  std::unique_lock<std::recursive_mutex> Lock() {
    return std::unique_lock<std::recursive_mutex>(m_Mutex);
  }

  const PlugConfig& Config() const { return m_Config; }
  int NInputs() const { return m_Inputs; }
  int NOutputs() const { return m_Outputs; }

 protected:
  // Host binding; IPlugVST implements them.
  virtual void HostAutomate(int /*index*/, double /*normalised*/) {}
  virtual void HostBeginEdit(int /*index*/) {}
  virtual void HostEndEdit(int /*index*/) {}
  virtual double HostTempoRaw() { return 0.0; }
  virtual void EditorAttached() {}

  // Asks the host for its tempo; the host binding calls it at the start of every block.
  void ReadHostTempo();
  // Validated setters used by the host binding; invalid values (a rate outside 0 to
  // kMaxSampleRate, a block outside 1 to kMaxBlockSize) are ignored.
  bool SetSampleRate(double rate);
  bool SetBlockSize(int frames);
  // Deletes the editor (closing its window first); called before the instrument's members go.
  void DestroyEditor();
  // Runs ResetEngine once with the defaults when a host processes before any set-up call.
  void EnsureReset();
  bool ResetDone() const { return m_ResetDone; }
  void MarkResetDone() { m_ResetDone = true; }

 private:
  PresetSlot* FirstFreePreset();

  PlugConfig m_Config;
  int m_Inputs = 0;
  int m_Outputs = 2;
  std::vector<PluginParameter> m_Params;
  std::vector<PresetSlot> m_Presets;
  std::atomic<int> m_CurrentPreset{0};  // the editor paints it without the lock
  double m_SampleRate = kDefaultSampleRate;
  int m_BlockSize = kDefaultBlockSize;
  double m_HostTempo = 0.0;  // BPM
  bool m_ResetDone = false;
  IGraphics* m_Editor = nullptr;
  OpenEdits m_EditorEdits;
  std::recursive_mutex m_Mutex;
};
