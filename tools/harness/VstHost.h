// A small VST 2.4 host for tests and tools: loads a plug-in library (dlopen on Linux,
// LoadLibraryW on Windows), answers its callbacks and drives it as a sequencer would, block by
// block with sample-accurate MIDI. Several hosts may live at once; each finds its own callbacks.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "harness/NoteList.h"
#include "platform/vst/VstAbi.h"

namespace harness {

enum class EntryPoint { Auto, VstPluginMain, Main };  // Auto: VSTPluginMain, else main
enum class Precision { Float32, Float64 };

// What a plug-in left in a host string buffer.
struct HostString {
  std::string text;              // up to the first NUL, or the whole buffer when there is none
  std::size_t bytesWritten = 0;  // 1 + index of the last byte the plug-in changed; 0 = untouched
  bool terminated = false;       // a NUL lies within the buffer
  vst::VstIntPtr result = 0;     // the dispatcher's return value
};

// One automation call the plug-in made to the host.
struct EditCall {
  enum class Kind { Automate, BeginEdit, EndEdit };
  Kind kind = Kind::Automate;
  vst::VstInt32 index = 0;  // parameter index
  float value = 0.0f;       // normalised 0..1; Automate only

  bool operator==(const EditCall&) const = default;
};

// What breaks the rule that every edit begun ends once, after its begin, and that no parameter
// is begun again while its edit is open; empty when the log keeps it.
std::string EditLogFault(const std::vector<EditCall>& log);

class VstHost {
 public:
  static constexpr std::size_t kStringBufferBytes = 64;
  static constexpr unsigned char kCanaryByte = 0xA5;
  static constexpr vst::VstIntPtr kHostVersion = 2400;

  VstHost() = default;
  ~VstHost();
  VstHost(const VstHost&) = delete;
  VstHost& operator=(const VstHost&) = delete;

  // Loads the library (a UTF-8 path), calls its entry point with this host's callback and checks the magic.
  // On failure returns false, LastError() says why and nothing stays loaded.
  bool Load(const std::string& libraryPath, EntryPoint entry = EntryPoint::Auto);
  // The same for an entry point linked into this process (no library is loaded), so a test
  // can reach the plug-in object behind the effect; name (a text that outlives the host) is
  // what EntrySymbol and LastError say.
  bool LoadLinked(vst::AEffect* (*entry)(vst::HostCallback), const char* name);
  // Suspends and closes the effect if needed, then unloads the library.
  void Unload();
  bool IsLoaded() const { return effect_ != nullptr; }
  const std::string& LastError() const { return error_; }
  vst::AEffect* Effect() const { return effect_; }
  const char* EntrySymbol() const { return entrySymbol_; }  // the one that was called

  // What the callback reports as transport. Tempo in beats per minute; 0 = the host has none.
  void SetTempo(double bpm) { tempoBpm_ = bpm; }
  // Some hosts fill their time information only while they process: asked at any other time,
  // they hand out whatever the record holds. With a fill byte set, a time request outside a
  // processing call gets a record of that byte pattern (flags included); such requests are
  // counted either way.
  void SetStaleTimeFill(std::optional<std::uint8_t> fill) { staleTimeFill_ = fill; }
  int GetTimeOutsideProcessCount() const { return getTimeOutsideProcess_.load(); }
  double Tempo() const { return tempoBpm_; }
  double SampleRate() const { return sampleRateHz_; }
  int BlockSize() const { return blockFrames_; }
  std::int64_t SamplePosition() const { return positionFrames_; }  // start of the next block

  // Host calls, in the order a host makes them: Open, SetSampleRate, SetBlockSize,
  // SetProcessPrecision, Resume, blocks..., Suspend, Close.
  void Open();
  void SetSampleRate(double hz);
  void SetBlockSize(int frames);  // frames > 0; the most a block may hold
  void SetProcessPrecision(Precision precision);
  void Resume();   // mains on, then start process
  void Suspend();  // stop process, then mains off
  void Close();    // effClose; the effect is gone afterwards, the library stays until Unload
  bool IsResumed() const { return resumed_; }
  // Open, sample rate, block size and Resume in one go.
  void Start(double sampleRateHz, int blockFrames);

  // Events are kept sorted by absolute frame. Each block sends those whose frame falls before
  // the block's end with deltaFrames = frame - block start; an event already in the past when
  // scheduled goes out at delta 0 in the next block.
  void Schedule(const EventList& events);
  void Schedule(const ScheduledEvent& event);
  void ClearSchedule();
  std::size_t PendingEvents() const { return pending_.size() - nextEvent_; }

  // Output buffers are filled with this before every block, so a plug-in that adds to its
  // outputs instead of replacing them shows (NaN catches that best). Default 0.
  void SetOutputFill(double value) { outputFill_ = value; }

  // One block of `frames` <= BlockSize() frames; advances the sample position.
  bool ProcessFloat(int frames);
  bool ProcessDouble(int frames);
  std::span<const float> FloatOutput(int channel) const;
  std::span<const double> DoubleOutput(int channel) const;
  // `frames` frames in blocks of BlockSize() (the last one shorter); one vector per output.
  bool Render(std::int64_t frames, Precision precision, std::vector<std::vector<double>>& outputs);

  // Parameters (indices are passed through unchecked so tests can probe the plug-in's checks).
  int NumParams() const { return effect_ ? effect_->numParams : 0; }
  void SetParameter(int index, float normalised);
  float GetParameter(int index);
  HostString ParamName(int index) { return DispatchString(vst::effGetParamName, index); }
  HostString ParamLabel(int index) { return DispatchString(vst::effGetParamLabel, index); }
  HostString ParamDisplay(int index) { return DispatchString(vst::effGetParamDisplay, index); }
  bool CanBeAutomated(int index) { return Dispatch(vst::effCanBeAutomated, index) != 0; }

  // Programs.
  int NumPrograms() const { return effect_ ? effect_->numPrograms : 0; }
  void SetProgram(int program);  // wrapped in begin/end set program, as hosts do
  int GetProgram() { return static_cast<int>(Dispatch(vst::effGetProgram)); }
  void SetProgramName(const std::string& name);
  HostString ProgramName() { return DispatchString(vst::effGetProgramName, 0); }
  HostString ProgramNameIndexed(int program) {
    return DispatchString(vst::effGetProgramNameIndexed, program, -1);
  }
  // The first program of that name, -1 when none has it.
  int ProgramNamed(const std::string& name) {
    for (int p = 0; p < NumPrograms(); ++p)
      if (ProgramNameIndexed(p).text == name) return p;
    return -1;
  }

  // State chunks: program form (current program) or bank form (all programs).
  std::vector<std::uint8_t> GetChunk(bool programForm);
  vst::VstIntPtr SetChunk(std::span<const std::uint8_t> bytes, bool programForm);

  vst::VstIntPtr CanDo(const std::string& what);
  std::optional<vst::ERect> EditorRect();
  // The editor window as a host drives it: opened inside a native parent window (an X11
  // Window id, an HWND), redrawn from idle calls, closed.
  bool EditorOpen(void* parentWindow) { return Dispatch(vst::effEditOpen, 0, 0, parentWindow) != 0; }
  void EditorIdle() { Dispatch(vst::effEditIdle); }
  void EditorClose() { Dispatch(vst::effEditClose); }
  HostString EffectName() { return DispatchString(vst::effGetEffectName, 0); }
  HostString VendorString() { return DispatchString(vst::effGetVendorString, 0); }
  HostString ProductString() { return DispatchString(vst::effGetProductString, 0); }

  // Any dispatcher call; 0 when nothing is loaded.
  vst::VstIntPtr Dispatch(vst::VstInt32 opcode, vst::VstInt32 index = 0, vst::VstIntPtr value = 0,
                          void* ptr = nullptr, float opt = 0.0f);
  // A dispatcher call that writes a string into a 64-byte buffer pre-filled with kCanaryByte.
  HostString DispatchString(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value = 0);

  // What the plug-in told the host.
  std::vector<EditCall> EditLog() const;
  void ClearEditLog();
  int IoChangedCount() const { return ioChanged_.load(); }
  int UpdateDisplayCount() const { return updateDisplay_.load(); }
  int GetTimeCount() const { return getTime_.load(); }
  bool WantsMidi() const { return wantsMidi_.load(); }
  // Called with each host opcode the plug-in asks for, on the thread that asks, before it is
  // answered. Set it before any other thread calls the plug-in.
  void SetCallbackObserver(std::function<void(vst::VstInt32 opcode)> observer) {
    callbackObserver_ = std::move(observer);
  }

  static vst::VstIntPtr VST_CALL Callback(vst::AEffect* effect, vst::VstInt32 opcode, vst::VstInt32 index,
                                          vst::VstIntPtr value, void* ptr, float opt);

 private:
  vst::VstIntPtr Answer(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value, void* ptr,
                        float opt);
  // Unloads whatever is loaded and forgets what the last plug-in told the host.
  void StartAfresh();
  // Calls an entry point with this host's callback and takes the effect it returns.
  bool Enter(const std::function<vst::AEffect*(vst::HostCallback)>& entry, const std::string& name);
  void AllocateBuffers();
  void ReserveEventSlots(std::size_t count);
  void SendBlockEvents(int frames);
  template <typename Sample>
  bool Process(int frames, std::vector<std::vector<Sample>>& inputs,
               std::vector<std::vector<Sample>>& outputs, std::vector<Sample*>& inputPtrs,
               std::vector<Sample*>& outputPtrs);
  void UpdateTimeInfo();

  void* library_ = nullptr;
  vst::AEffect* effect_ = nullptr;
  const char* entrySymbol_ = "";
  std::string error_;
  bool resumed_ = false;

  double tempoBpm_ = 120.0;
  double sampleRateHz_ = 44100.0;
  int blockFrames_ = 512;
  std::int64_t positionFrames_ = 0;
  vst::VstTimeInfo timeInfo_{};
  vst::VstTimeInfo staleTimeInfo_{};
  std::optional<std::uint8_t> staleTimeFill_;

  EventList pending_;
  std::size_t nextEvent_ = 0;
  std::vector<vst::VstMidiEvent> midiEvents_;
  std::vector<vst::VstIntPtr> eventsStorage_;  // a VstEvents header followed by event pointers

  double outputFill_ = 0.0;
  std::vector<std::vector<float>> floatInputs_, floatOutputs_;
  std::vector<std::vector<double>> doubleInputs_, doubleOutputs_;
  std::vector<float*> floatInputPtrs_, floatOutputPtrs_;
  std::vector<double*> doubleInputPtrs_, doubleOutputPtrs_;
  std::vector<std::uint8_t> chunkCopy_;

  mutable std::mutex logMutex_;
  std::vector<EditCall> editLog_;
  std::atomic<int> ioChanged_{0};
  std::atomic<int> updateDisplay_{0};
  std::function<void(vst::VstInt32)> callbackObserver_;
  std::atomic<int> getTime_{0};
  std::atomic<int> getTimeOutsideProcess_{0};
  std::atomic<bool> wantsMidi_{false};
};

}  // namespace harness
