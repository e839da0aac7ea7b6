/*
 * Hosts one VST 2.4 effect for tests, either from a shared library or from an entry point linked
 * into this process. Load or LoadLinked calls the entry point with the static Callback, checks the
 * magic and registers the effect in a process-wide map, so later callbacks reach the VstHost that
 * owns it. Each processing call zeroes the inputs and pre-fills the outputs. It then sends the
 * scheduled MIDI events that fall in the block through effProcessEvents, calls the replacing
 * process function and advances the sample position. Two thread-local pointers mark the host whose
 * entry call or processing call is running on the current thread, which steers callback routing
 * and the time-info and process-level answers. The expected order is Load, Start, blocks, then
 * Unload or destruction, and Close suspends first when the effect is resumed.
 */
#include "harness/VstHost.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace harness {

namespace {

using EntryProc = vst::AEffect*(VST_CALL*)(vst::HostCallback);

// Reported for the vendor and product string requests; CopyHostString cuts them to 63 bytes.
constexpr const char* kVendorName = "KromVelto";
constexpr const char* kProductName = "KromVelto test host";

// Effects that belong to a live host. The callback looks its host up here.
std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}
// Maps each registered effect to its owning host; Enter adds the entry after the magic check, and
// Close removes it after effClose.
std::unordered_map<const vst::AEffect*, VstHost*>& Registry() {
  static std::unordered_map<const vst::AEffect*, VstHost*> registry;
  return registry;
}

// The host whose entry-point call is running on this thread: a plug-in may call back before
// its AEffect has been handed over, with a null or not yet registered effect.
thread_local VstHost* tConstructingHost = nullptr;
// The host whose processing call is running on this thread: callbacks from other threads
// (a host's user-interface thread) are not inside that call.
thread_local const VstHost* tProcessingHost = nullptr;

// The number of VstIntPtr words the VstEvents header fills before its events array, so that
// eventsStorage_ holds the header and the pointer slots in one word-aligned buffer; for example, a
// 16-byte offset with 8-byte words gives 2.
constexpr std::size_t kEventsHeaderWords = offsetof(vst::VstEvents, events) / sizeof(vst::VstIntPtr);
static_assert(offsetof(vst::VstEvents, events) % sizeof(vst::VstIntPtr) == 0);

// Exact, case-sensitive match against the four listed capabilities; a null pointer or any other
// text answers 0, and the text must be NUL-terminated.
vst::VstIntPtr HostCanDo(const void* ptr) {
  if (ptr == nullptr) return 0;
  static constexpr std::string_view kYes[] = {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo",
                                              "startStopProcess"};
  const std::string_view asked(static_cast<const char*>(ptr));
  return std::find(std::begin(kYes), std::end(kYes), asked) != std::end(kYes) ? 1 : 0;
}

// strncpy copies at most 63 bytes and pads a shorter text with zeros; the last byte is then forced
// to NUL, so a long text still ends terminated; a null buffer is left alone.
void CopyHostString(void* ptr, const char* text) {
  if (ptr == nullptr) return;
  // The interface gives these buffers 64 bytes.
  std::strncpy(static_cast<char*>(ptr), text, vst::kVstMaxVendorStrLen - 1);
  static_cast<char*>(ptr)[vst::kVstMaxVendorStrLen - 1] = '\0';
}

// Answers for a callback that cannot be tied to any host.
vst::VstIntPtr AnswerWithoutHost(vst::VstInt32 opcode, void* ptr) {
  // Used when no host can be found for a callback, and also by Answer for the host-independent
  // opcodes, so both paths give the same version, capabilities and strings; every other opcode
  // answers 0.
  switch (opcode) {
    case vst::audioMasterVersion:
      return VstHost::kHostVersion;
    case vst::audioMasterCanDo:
      return HostCanDo(ptr);
    case vst::audioMasterGetVendorString:
      CopyHostString(ptr, kVendorName);
      return 1;
    case vst::audioMasterGetProductString:
      CopyHostString(ptr, kProductName);
      return 1;
    default:
      return 0;
  }
}

#ifdef _WIN32

// Paths arrive as UTF-8; the wide-character loader takes any name Windows can hold.
std::wstring WidePath(const std::string& path) {
  // An empty result is what OpenLibrary reports as "not a UTF-8 path".
  if (path.empty()) return {};
  // The first call, with no output buffer, only measures; with MB_ERR_INVALID_CHARS, invalid UTF-8
  // makes it return 0.
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                                         nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), wide.data(), length);
  // The loader wants backslashes, though most other calls take either.
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  return wide;
}

// FORMAT_MESSAGE_ALLOCATE_BUFFER has the system allocate the text, which LocalFree releases;
// system messages end in a line break, which the loop trims, and an unknown code falls back to
// "error N".
std::string SystemErrorText(DWORD code) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
      reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 && text ? std::string(text, length) : "error " + std::to_string(code);
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  return message;
}

void* OpenLibrary(const std::string& path, std::string& why) {
  const std::wstring wide = WidePath(path);
  HMODULE module = wide.empty() ? nullptr : LoadLibraryW(wide.c_str());
  if (!module) why = wide.empty() ? "not a UTF-8 path" : SystemErrorText(GetLastError());
  return reinterpret_cast<void*>(module);
}

void* FindSymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

#else

void* OpenLibrary(const std::string& path, std::string& why) {
  // RTLD_NOW resolves every symbol at load time, so an unresolved dependency fails here with
  // dlerror's text instead of at a later call; RTLD_LOCAL keeps the library's symbols out of the
  // global namespace.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* text = dlerror();
    why = text ? text : "unknown error";
  }
  return library;
}

void* FindSymbol(void* library, const char* name) { return dlsym(library, name); }

void CloseLibrary(void* library) { dlclose(library); }

#endif

}  // namespace

// Walks the log while keeping the indices whose edits are open; Automate entries do not change
// that list. Example: Begin 3, Begin 3 gives "parameter 3 at call 1 begun again while its edit is
// open"; Begin 2, End 2, End 2 gives "parameter 2 at call 2 ended without its begin"; Begin 1,
// Begin 4 gives "2 edits left open, the first of parameter 1".
std::string EditLogFault(const std::vector<EditCall>& log) {
  std::vector<vst::VstInt32> open;
  for (std::size_t i = 0; i < log.size(); ++i) {
    const EditCall& call = log[i];
    const auto at = std::find(open.begin(), open.end(), call.index);
    const std::string where = "parameter " + std::to_string(call.index) + " at call " + std::to_string(i);
    if (call.kind == EditCall::Kind::BeginEdit) {
      if (at != open.end()) return where + " begun again while its edit is open";
      open.push_back(call.index);
    } else if (call.kind == EditCall::Kind::EndEdit) {
      if (at == open.end()) return where + " ended without its begin";
      open.erase(at);
    }
  }
  if (!open.empty())
    return std::to_string(open.size()) + " edits left open, the first of parameter " + std::to_string(open.front());
  return {};
}

VstHost::~VstHost() { Unload(); }

// Tempo, sample rate, block size, output fill, stale-time fill and the callback observer are kept
// across loads; only what the previous plug-in did is reset.
void VstHost::StartAfresh() {
  Unload();
  error_.clear();
  positionFrames_ = 0;
  resumed_ = false;
  ClearSchedule();
  {
    const std::lock_guard lock(logMutex_);
    editLog_.clear();
  }
  ioChanged_ = 0;
  updateDisplay_ = 0;
  getTime_ = 0;
  getTimeOutsideProcess_ = 0;
  wantsMidi_ = false;
}

bool VstHost::Load(const std::string& libraryPath, EntryPoint entry) {
  StartAfresh();
  std::string why;
  library_ = OpenLibrary(libraryPath, why);
  if (library_ == nullptr) {
    error_ = "cannot load '" + libraryPath + "': " + why;
    return false;
  }
  void* symbol = nullptr;
  // Auto and VstPluginMain try VSTPluginMain; Main, and Auto when that symbol is missing, try
  // main; entrySymbol_ points at a string literal, so EntrySymbol stays valid.
  if (entry != EntryPoint::Main) {
    entrySymbol_ = "VSTPluginMain";
    symbol = FindSymbol(library_, entrySymbol_);
  }
  if (symbol == nullptr && entry != EntryPoint::VstPluginMain) {
    entrySymbol_ = "main";
    symbol = FindSymbol(library_, entrySymbol_);
  }
  if (symbol == nullptr) {
    error_ = "'" + libraryPath + "' has no " +
             (entry == EntryPoint::Auto ? std::string("VSTPluginMain or main") : std::string(entrySymbol_)) +
             " entry point";
    Unload();
    return false;
  }

  const auto entryProc = reinterpret_cast<EntryProc>(symbol);
  // The lambda adapts the raw entry pointer to the std::function that Enter takes; the name
  // appears in Enter's error messages.
  return Enter([entryProc](vst::HostCallback callback) { return entryProc(callback); },
               std::string(entrySymbol_) + " of '" + libraryPath + "'");
}

// No library is opened here, so a later Unload only closes the effect.
bool VstHost::LoadLinked(vst::AEffect* (*entry)(vst::HostCallback), const char* name) {
  StartAfresh();
  entrySymbol_ = name;
  return Enter(entry, name);
}

bool VstHost::Enter(const std::function<vst::AEffect*(vst::HostCallback)>& entry, const std::string& name) {
  // The outer value is saved and restored so an entry call made from inside another host's entry
  // call unwinds to the right host; during the call, Callback uses it for an effect that is null
  // or not yet registered.
  VstHost* const outerHost = tConstructingHost;
  tConstructingHost = this;
  vst::AEffect* effect = entry(&VstHost::Callback);
  tConstructingHost = outerHost;
  if (effect == nullptr) {
    error_ = name + " returned no effect";
    Unload();
    return false;
  }
  // Unload runs with effect_ still null, so Close does nothing and only the library is released.
  if (effect->magic != vst::kEffectMagic) {
    char magic[16];
    std::snprintf(magic, sizeof magic, "0x%08X", static_cast<unsigned>(effect->magic));
    error_ = name + " returned an effect with bad magic " + magic;
    Unload();  // an object with a bad magic is not a VST effect: its dispatcher is not called
    return false;
  }
  // Registration comes only after the checks, and AllocateBuffers needs effect_ to read the
  // channel counts.
  effect_ = effect;
  {
    const std::lock_guard lock(RegistryMutex());
    Registry()[effect_] = this;
  }
  AllocateBuffers();
  return true;
}

void VstHost::Unload() {
  Close();
  // Close runs first because the dispatcher it calls lives in the library that is closed next.
  if (library_ != nullptr) CloseLibrary(library_);
  library_ = nullptr;
}

void VstHost::Open() { Dispatch(vst::effOpen); }

void VstHost::SetSampleRate(double hz) {
  // The rate is stored before the dispatch, so a GetSampleRate or GetTime callback made during
  // effSetSampleRate already sees the new value.
  sampleRateHz_ = hz;
  Dispatch(vst::effSetSampleRate, 0, 0, nullptr, static_cast<float>(hz));
}

void VstHost::SetBlockSize(int frames) {
  // Clamped to at least 1; the buffers are resized before the plug-in hears of the new size, and
  // AllocateBuffers does nothing while no effect is loaded.
  blockFrames_ = std::max(frames, 1);
  AllocateBuffers();
  Dispatch(vst::effSetBlockSize, 0, blockFrames_);
}

void VstHost::SetProcessPrecision(Precision precision) {
  Dispatch(vst::effSetProcessPrecision, 0,
           precision == Precision::Float64 ? vst::kVstProcessPrecision64 : vst::kVstProcessPrecision32);
}

void VstHost::Resume() {
  Dispatch(vst::effMainsChanged, 0, 1);
  Dispatch(vst::effStartProcess);
  resumed_ = true;
}

void VstHost::Suspend() {
  Dispatch(vst::effStopProcess);
  Dispatch(vst::effMainsChanged, 0, 0);
  resumed_ = false;
}

void VstHost::Close() {
  if (effect_ == nullptr) return;
  // Suspends first so the plug-in gets stop-process and mains-off before effClose; the registry
  // entry is removed only after effClose, so callbacks made during close still reach this host.
  if (resumed_) Suspend();
  Dispatch(vst::effClose);  // the plug-in deletes itself here
  const std::lock_guard lock(RegistryMutex());
  Registry().erase(effect_);
  effect_ = nullptr;
}

void VstHost::Start(double sampleRateHz, int blockFrames) {
  Open();
  SetSampleRate(sampleRateHz);
  SetBlockSize(blockFrames);
  Resume();
}

void VstHost::Schedule(const EventList& events) {
  // Drops events that were already sent, appends the new ones, and sorts stably so events on the
  // same frame keep their given order (the note-list parser's note-offs before note-ons); for
  // example, 5 pending with 3 sent plus 2 new leaves 4.
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(nextEvent_));
  nextEvent_ = 0;
  pending_.insert(pending_.end(), events.begin(), events.end());
  std::stable_sort(pending_.begin(), pending_.end(),
                   [](const ScheduledEvent& a, const ScheduledEvent& b) { return a.frame < b.frame; });
  // Slots are sized for every pending event so SendBlockEvents never resizes.
  ReserveEventSlots(pending_.size());
}

void VstHost::Schedule(const ScheduledEvent& event) { Schedule(EventList{event}); }

void VstHost::ClearSchedule() {
  // Slot buffers keep their size; ReserveEventSlots only ever grows them.
  pending_.clear();
  nextEvent_ = 0;
}

void VstHost::ReserveEventSlots(std::size_t count) {
  // Sized for every pending event so that no block has to allocate.
  if (midiEvents_.size() < count) midiEvents_.resize(count);
  if (eventsStorage_.size() < kEventsHeaderWords + count) eventsStorage_.resize(kEventsHeaderWords + count);
}

void VstHost::AllocateBuffers() {
  if (effect_ == nullptr) return;
  const auto frames = static_cast<std::size_t>(blockFrames_);
  // Negative channel counts are treated as 0; both precisions get buffers, so either process call
  // can run without reallocating.
  const auto ins = static_cast<std::size_t>(std::max(effect_->numInputs, 0));
  const auto outs = static_cast<std::size_t>(std::max(effect_->numOutputs, 0));
  floatInputs_.assign(ins, std::vector<float>(frames, 0.0f));
  doubleInputs_.assign(ins, std::vector<double>(frames, 0.0));
  floatOutputs_.assign(outs, std::vector<float>(frames, 0.0f));
  doubleOutputs_.assign(outs, std::vector<double>(frames, 0.0));
  // The pointer arrays are rebuilt because assign replaced every channel vector, leaving the old
  // data pointers stale.
  floatInputPtrs_.clear();
  floatOutputPtrs_.clear();
  doubleInputPtrs_.clear();
  doubleOutputPtrs_.clear();
  for (auto& v : floatInputs_) floatInputPtrs_.push_back(v.data());
  for (auto& v : floatOutputs_) floatOutputPtrs_.push_back(v.data());
  for (auto& v : doubleInputs_) doubleInputPtrs_.push_back(v.data());
  for (auto& v : doubleOutputs_) doubleOutputPtrs_.push_back(v.data());
}

void VstHost::SendBlockEvents(int frames) {
  const std::int64_t blockEnd = positionFrames_ + frames;
  std::size_t count = 0;
  while (nextEvent_ + count < pending_.size() && pending_[nextEvent_ + count].frame < blockEnd) ++count;
  // No effProcessEvents call at all for a block with no due events.
  if (count == 0) return;

  auto* header = reinterpret_cast<vst::VstEvents*>(eventsStorage_.data());
  auto** slots = reinterpret_cast<vst::VstEvent**>(eventsStorage_.data() + kEventsHeaderWords);
  header->numEvents = static_cast<vst::VstInt32>(count);
  header->reserved = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const ScheduledEvent& e = pending_[nextEvent_ + i];
    vst::VstMidiEvent& m = midiEvents_[i];
    // Reset to zero so fields left unset, such as note length and detune, carry nothing over from
    // the previous block.
    m = vst::VstMidiEvent{};
    m.type = vst::kVstMidiType;
    m.byteSize = sizeof(vst::VstMidiEvent);
    m.deltaFrames = static_cast<vst::VstInt32>(std::max<std::int64_t>(e.frame - positionFrames_, 0));
    m.midiData[0] = static_cast<char>(e.status);
    m.midiData[1] = static_cast<char>(e.data1);
    m.midiData[2] = static_cast<char>(e.data2);
    slots[i] = reinterpret_cast<vst::VstEvent*>(&m);
  }
  // The position in the schedule advances before the dispatch; these events are never sent again.
  nextEvent_ += count;
  Dispatch(vst::effProcessEvents, 0, 0, header);
}

template <typename Sample>
bool VstHost::Process(int frames, std::vector<std::vector<Sample>>& inputs,
                      std::vector<std::vector<Sample>>& outputs, std::vector<Sample*>& inputPtrs,
                      std::vector<Sample*>& outputPtrs) {
  if (effect_ == nullptr) {
    error_ = "no effect loaded";
    return false;
  }
  // Buffers hold exactly blockFrames_ samples per channel, so longer blocks are refused; a block
  // of 0 frames is allowed.
  if (frames < 0 || frames > blockFrames_) {
    error_ = "block of " + std::to_string(frames) + " frames exceeds the block size " +
             std::to_string(blockFrames_);
    return false;
  }
  // Inputs are silence and outputs hold outputFill_, so any output sample the plug-in leaves
  // unwritten keeps that value.
  for (auto& channel : inputs) std::fill(channel.begin(), channel.end(), Sample(0));
  for (auto& channel : outputs) std::fill(channel.begin(), channel.end(), static_cast<Sample>(outputFill_));
  // Events are delivered before the process call of the block they belong to.
  SendBlockEvents(frames);
  // The saved value is restored afterwards, so a processing call nested inside another host's
  // processing call leaves the outer mark intact.
  const VstHost* const outerHost = tProcessingHost;
  tProcessingHost = this;
  if constexpr (std::is_same_v<Sample, float>) {
    effect_->processReplacing(effect_, inputPtrs.data(), outputPtrs.data(), frames);
  } else {
    effect_->processDoubleReplacing(effect_, inputPtrs.data(), outputPtrs.data(), frames);
  }
  tProcessingHost = outerHost;
  positionFrames_ += frames;
  return true;
}

bool VstHost::ProcessFloat(int frames) {
  // Only checked when an effect is loaded; otherwise Process reports "no effect loaded".
  if (effect_ != nullptr && effect_->processReplacing == nullptr) {
    error_ = "the effect has no processReplacing";
    return false;
  }
  return Process(frames, floatInputs_, floatOutputs_, floatInputPtrs_, floatOutputPtrs_);
}

bool VstHost::ProcessDouble(int frames) {
  // Double processing needs both the capability flag and the function pointer.
  if (effect_ != nullptr && ((effect_->flags & vst::effFlagsCanDoubleReplacing) == 0 ||
                             effect_->processDoubleReplacing == nullptr)) {
    error_ = "the effect cannot process in double precision";
    return false;
  }
  return Process(frames, doubleInputs_, doubleOutputs_, doubleInputPtrs_, doubleOutputPtrs_);
}

std::span<const float> VstHost::FloatOutput(int channel) const {
  // An out-of-range channel gives an empty span; a valid one spans the whole block size, not only
  // the frames of the last block.
  if (channel < 0 || static_cast<std::size_t>(channel) >= floatOutputs_.size()) return {};
  return floatOutputs_[static_cast<std::size_t>(channel)];
}

std::span<const double> VstHost::DoubleOutput(int channel) const {
  if (channel < 0 || static_cast<std::size_t>(channel) >= doubleOutputs_.size()) return {};
  return doubleOutputs_[static_cast<std::size_t>(channel)];
}

// Example: 1000 frames with block size 512 runs blocks of 512 and 488, copying only each block's
// frames; on the first failed block it returns false, leaving the partly filled outputs and error_
// set.
bool VstHost::Render(std::int64_t frames, Precision precision, std::vector<std::vector<double>>& outputs) {
  if (effect_ == nullptr) {
    error_ = "no effect loaded";
    return false;
  }
  const auto channels = static_cast<std::size_t>(std::max(effect_->numOutputs, 0));
  outputs.assign(channels, {});
  for (auto& channel : outputs) channel.reserve(static_cast<std::size_t>(std::max<std::int64_t>(frames, 0)));
  for (std::int64_t done = 0; done < frames;) {
    const int block = static_cast<int>(std::min<std::int64_t>(blockFrames_, frames - done));
    const bool ok = precision == Precision::Float64 ? ProcessDouble(block) : ProcessFloat(block);
    if (!ok) return false;
    for (std::size_t c = 0; c < channels; ++c) {
      if (precision == Precision::Float64) {
        outputs[c].insert(outputs[c].end(), doubleOutputs_[c].begin(), doubleOutputs_[c].begin() + block);
      } else {
        outputs[c].insert(outputs[c].end(), floatOutputs_[c].begin(), floatOutputs_[c].begin() + block);
      }
    }
    done += block;
  }
  return true;
}

void VstHost::SetParameter(int index, float normalised) {
  // Goes straight through the effect's function pointers, bypassing the dispatcher.
  if (effect_ != nullptr) effect_->setParameter(effect_, index, normalised);
}

float VstHost::GetParameter(int index) {
  return effect_ != nullptr ? effect_->getParameter(effect_, index) : 0.0f;
}

void VstHost::SetProgram(int program) {
  // The begin and end calls bracket the program change as hosts send them.
  Dispatch(vst::effBeginSetProgram);
  Dispatch(vst::effSetProgram, 0, program);
  Dispatch(vst::effEndSetProgram);
}

void VstHost::SetProgramName(const std::string& name) {
  char buffer[kStringBufferBytes] = {};
  // Names longer than 63 bytes are cut; the zero-initialised buffer keeps the result terminated.
  std::strncpy(buffer, name.c_str(), sizeof buffer - 1);
  Dispatch(vst::effSetProgramName, 0, 0, buffer);
}

std::vector<std::uint8_t> VstHost::GetChunk(bool programForm) {
  void* data = nullptr;
  // The plug-in sets data to memory of its own and returns the size; the bytes are copied at once,
  // and index 1 selects program form.
  const vst::VstIntPtr size = Dispatch(vst::effGetChunk, programForm ? 1 : 0, 0, &data);
  if (size <= 0 || data == nullptr) return {};
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  return {bytes, bytes + size};
}

vst::VstIntPtr VstHost::SetChunk(std::span<const std::uint8_t> bytes, bool programForm) {
  // The plug-in reads from the host's own copy, as it would from a host's file buffer.
  chunkCopy_.assign(bytes.begin(), bytes.end());
  return Dispatch(vst::effSetChunk, programForm ? 1 : 0, static_cast<vst::VstIntPtr>(chunkCopy_.size()),
                  chunkCopy_.data());
}

vst::VstIntPtr VstHost::CanDo(const std::string& what) {
  // The dispatcher takes a non-const pointer, hence the cast; the plug-in only receives the text.
  return Dispatch(vst::effCanDo, 0, 0, const_cast<char*>(what.c_str()));
}

std::optional<vst::ERect> VstHost::EditorRect() {
  vst::ERect* rect = nullptr;
  // The plug-in points rect at a rectangle of its own, which is copied out; nullopt when it leaves
  // the pointer null.
  Dispatch(vst::effEditGetRect, 0, 0, &rect);
  if (rect == nullptr) return std::nullopt;
  return *rect;
}

vst::VstIntPtr VstHost::Dispatch(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value, void* ptr,
                                 float opt) {
  if (effect_ == nullptr) return 0;
  // Returns 0 without calling anything when nothing is loaded.
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

HostString VstHost::DispatchString(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value) {
  unsigned char buffer[kStringBufferBytes];
  // Pre-filling with the canary shows how far the plug-in wrote. Example: writing "Gain" and its
  // NUL changes bytes 0 to 4, giving bytesWritten 5, terminated true and text "Gain". A trailing
  // written byte equal to the canary counts as unchanged.
  std::memset(buffer, kCanaryByte, sizeof buffer);
  HostString out;
  out.result = Dispatch(opcode, index, value, buffer);
  for (std::size_t i = sizeof buffer; i > 0; --i) {
    if (buffer[i - 1] != kCanaryByte) {
      out.bytesWritten = i;
      break;
    }
  }
  const auto* text = reinterpret_cast<const char*>(buffer);
  const auto* nul = static_cast<const unsigned char*>(std::memchr(buffer, 0, sizeof buffer));
  out.terminated = nul != nullptr;
  // Without a NUL, the text is all 64 bytes and terminated stays false.
  out.text.assign(text, nul ? static_cast<std::size_t>(nul - buffer) : sizeof buffer);
  return out;
}

std::vector<EditCall> VstHost::EditLog() const {
  // Returns a copy taken under the lock, because callbacks from other threads may be appending.
  const std::lock_guard lock(logMutex_);
  return editLog_;
}

void VstHost::ClearEditLog() {
  const std::lock_guard lock(logMutex_);
  editLog_.clear();
}

void VstHost::UpdateTimeInfo() {
  // Example: at 48000 Hz and position 96000, seconds = 2; with tempo 120, ppqPos = 4.0 and
  // barStartPos = 4.0 under the fixed 4/4 signature.
  const double seconds = sampleRateHz_ > 0.0 ? double(positionFrames_) / sampleRateHz_ : 0.0;
  timeInfo_ = vst::VstTimeInfo{};
  timeInfo_.samplePos = double(positionFrames_);
  timeInfo_.sampleRate = sampleRateHz_;
  timeInfo_.nanoSeconds = seconds * 1e9;
  timeInfo_.timeSigNumerator = 4;
  timeInfo_.timeSigDenominator = 4;
  timeInfo_.flags = vst::kVstNanosValid | vst::kVstTimeSigValid | (resumed_ ? vst::kVstTransportPlaying : 0);
  // With no tempo set, tempo, ppqPos and barStartPos stay zero and their valid flags stay off.
  if (tempoBpm_ > 0.0) {
    timeInfo_.tempo = tempoBpm_;
    timeInfo_.ppqPos = seconds * tempoBpm_ / 60.0;
    timeInfo_.barStartPos = std::floor(timeInfo_.ppqPos / 4.0) * 4.0;
    timeInfo_.flags |= vst::kVstTempoValid | vst::kVstPpqPosValid | vst::kVstBarsValid;
  }
}

vst::VstIntPtr VstHost::Answer(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr, void* ptr,
                               float opt) {
  // The observer sees every opcode, including unknown ones, before the opcode is answered.
  if (callbackObserver_) callbackObserver_(opcode);
  switch (opcode) {
    case vst::audioMasterAutomate: {
      const std::lock_guard lock(logMutex_);
      editLog_.push_back({EditCall::Kind::Automate, index, opt});
      return 1;
    }
    case vst::audioMasterBeginEdit: {
      const std::lock_guard lock(logMutex_);
      editLog_.push_back({EditCall::Kind::BeginEdit, index, 0.0f});
      return 1;
    }
    case vst::audioMasterEndEdit: {
      const std::lock_guard lock(logMutex_);
      editLog_.push_back({EditCall::Kind::EndEdit, index, 0.0f});
      return 1;
    }
    case vst::audioMasterVersion:
      return kHostVersion;
    case vst::audioMasterCurrentId:
      return effect_ != nullptr ? effect_->uniqueID : 0;
    case vst::audioMasterIdle:
      return 0;
    case vst::audioMasterWantMidi:
      wantsMidi_ = true;
      return 1;
    case vst::audioMasterGetTime:
      ++getTime_;
      // A request from any thread not inside this host's processing call is counted; with a fill
      // byte set, it gets the member record overwritten with that byte, flags included, instead of
      // fresh values.
      if (tProcessingHost != this) {
        ++getTimeOutsideProcess_;
        if (staleTimeFill_) {
          std::memset(&staleTimeInfo_, *staleTimeFill_, sizeof staleTimeInfo_);
          return reinterpret_cast<vst::VstIntPtr>(&staleTimeInfo_);
        }
      }
      UpdateTimeInfo();
      // The returned pointer is to a member record that the next time request overwrites.
      return reinterpret_cast<vst::VstIntPtr>(&timeInfo_);
    case vst::audioMasterIOChanged:
      ++ioChanged_;
      return 1;
    case vst::audioMasterUpdateDisplay:
      ++updateDisplay_;
      return 1;
    case vst::audioMasterGetSampleRate:
      // Truncated to an integer, so 44100.0 answers 44100.
      return static_cast<vst::VstIntPtr>(sampleRateHz_);
    case vst::audioMasterGetBlockSize:
      return blockFrames_;
    case vst::audioMasterGetCurrentProcessLevel:
      return tProcessingHost == this ? 2 : 1;  // realtime audio thread : user interface thread
    case vst::audioMasterCanDo:
    case vst::audioMasterGetVendorString:
    case vst::audioMasterGetProductString:
      return AnswerWithoutHost(opcode, ptr);
    case vst::audioMasterGetVendorVersion:
      return 1;
    default:
      return 0;
  }
}

// The registry lookup runs under its mutex, which is released before Answer. A null or
// unregistered effect falls back to this thread's constructing host, and failing that to the
// host-independent answers.
vst::VstIntPtr VST_CALL VstHost::Callback(vst::AEffect* effect, vst::VstInt32 opcode, vst::VstInt32 index,
                                          vst::VstIntPtr value, void* ptr, float opt) {
  VstHost* host = nullptr;
  if (effect != nullptr) {
    const std::lock_guard lock(RegistryMutex());
    const auto found = Registry().find(effect);
    if (found != Registry().end()) host = found->second;
  }
  if (host == nullptr) host = tConstructingHost;
  if (host == nullptr) return AnswerWithoutHost(opcode, ptr);
  return host->Answer(opcode, index, value, ptr, opt);
}

}  // namespace harness
