#include "presets/ProgramFiles.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/ParameterIds.h"
#include "core/KromVelto.h"
#include "platform/Utf8Path.h"
#include "effects/Distortion.h"
#include "platform/iplug/IGraphicsWin.h"
#include "presets/VstXSynthProgram.h"

namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c) { return c == '/' || (fs::path::preferred_separator == '\\' && c == '\\'); }

// Where the file's own name starts: past the last folder separator.
std::size_t FileNameStart(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1])) return i;
  }
  return 0;
}

// A path with a NUL in it would name some other file.
bool UsablePath(const std::string& path) { return !path.empty() && path.find('\0') == std::string::npos; }

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(PathFromUtf8(path), ec));
}

// The file a path names when its last part is a symbolic link (and the link names another),
// followed to its end; the path itself otherwise. Empty for a loop of links.
std::string FinalTarget(const std::string& path) {
  fs::path current = PathFromUtf8(path);
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(current, ec))) return Utf8FromPath(current);
    const fs::path named = fs::read_symlink(current, ec);
    if (ec) return std::string();
    current = named.is_absolute() ? named : current.parent_path() / named;
  }
  return std::string();
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    const char a = text[text.size() - end.size() + i];
    const char lower = a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a;
    if (lower != end[i]) return false;
  }
  return true;
}

// ---- The VST program file: every integer big-endian.

constexpr std::uint32_t kFxpChunkMagic = 0x43636E4B;   // "CcnK"
constexpr std::uint32_t kFxpOpaqueChunk = 0x46504368;  // "FPCh"
constexpr std::uint32_t kFxpParameters = 0x4678436B;   // "FxCk"
constexpr std::uint32_t kFxpFormatVersion = 1;
constexpr std::size_t kFxpNameOffset = 28;
constexpr std::size_t kFxpNameBytes = 28;
constexpr std::size_t kFxpHeaderBytes = 56;     // up to the state size or the parameter values
constexpr std::size_t kFxpChunkHeaderBytes = 60;  // up to the state
constexpr int kFxpParameterCount = KromVelto::kParameterCount;

void PutBigEndian(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

std::uint32_t BigEndianAt(const std::string& bytes, std::size_t offset) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
  return v;
}

std::uint32_t LittleEndianAt(const std::string& bytes, std::size_t offset) {
  std::uint32_t v = 0;
  for (std::size_t i = 4; i > 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes[offset + i - 1]);
  return v;
}

float FloatAt(const std::string& bytes, std::size_t offset) {
  const std::uint32_t bits = BigEndianAt(bytes, offset);
  float f = 0.0f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// The version a program file carries: major * 10000 + minor * 100 + patch.
std::uint32_t FxpVersion(std::int32_t packed) {
  const std::uint32_t v = static_cast<std::uint32_t>(packed);
  return (v >> 16) * 10000 + ((v >> 8) & 0xFF) * 100 + (v & 0xFF);
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& out, std::size_t maxBytes) {
  return ReadRegularFileUtf8(path, maxBytes, out);
}

bool WriteFileSafely(const std::string& chosen, std::string_view bytes) {
  if (!UsablePath(chosen)) return false;
  // Through a link the file it names is replaced, and the link stays.
  const std::string path = FinalTarget(chosen);
  if (path.empty()) return false;
  // A file that could not be opened for writing is not replaced behind its back; neither is a
  // folder, a FIFO or a device.
  if (Exists(path) && !IsWritableRegularFileUtf8(path)) return false;
  std::string temporary;
  for (int n = 1; n < 100 && temporary.empty(); ++n) {
    std::string candidate = path + ".kvsave";
    if (n > 1) candidate += std::to_string(n);
    if (!Exists(candidate)) temporary = candidate;
  }
  if (temporary.empty()) return false;
  std::FILE* file = OpenFileUtf8(temporary, "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = std::fflush(file) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  std::error_code ec;
  if (ok && Exists(path)) {
    const fs::perms kept = fs::status(PathFromUtf8(path), ec).permissions();
    if (!ec) fs::permissions(PathFromUtf8(temporary), kept, ec);
    ec.clear();
  }
  if (ok) {
    fs::rename(PathFromUtf8(temporary), PathFromUtf8(path), ec);
    ok = !ec;
  }
  if (!ok) fs::remove(PathFromUtf8(temporary), ec);
  return ok;
}

std::string BackupPathFor(const std::string& path, const LocalTime& time, int counter) {
  const std::size_t nameStart = FileNameStart(path);
  const std::size_t dot = path.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot >= nameStart;
  const std::string stem = hasExtension ? path.substr(0, dot) : path;
  const std::string extension = hasExtension ? path.substr(dot, 4) : std::string();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "_%04d%02d%02d_%02d%02d%02d", time.Year, time.Month, time.Day,
                time.Hour, time.Minute, time.Second);
  std::string backup = stem + stamp;
  if (counter > 1) {
    backup += '_';
    backup += std::to_string(counter);
  }
  return backup + extension;
}

std::string BackupExistingFile(const std::string& path) {
  // No backup of a file that no save would replace (write-protected, a FIFO, a device).
  if (!UsablePath(path) || !IsWritableRegularFileUtf8(path)) return std::string();
  const LocalTime now = LocalTimeNow();
  std::string backup;
  for (int counter = 1; counter < 1000 && backup.empty(); ++counter) {
    std::string candidate = BackupPathFor(path, now, counter);
    if (!Exists(candidate)) backup = candidate;
  }
  if (backup.empty()) return std::string();
  std::FILE* source = OpenRegularFileUtf8(path);
  if (!source) return std::string();
  std::FILE* copy = OpenFileUtf8(backup, "wb");
  if (!copy) {
    std::fclose(source);
    return std::string();
  }
  char buffer[16384];
  bool ok = true;
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, source);
    if (got > 0 && std::fwrite(buffer, 1, got, copy) != got) {
      ok = false;
      break;
    }
    if (got < sizeof buffer) break;
  }
  ok = std::ferror(source) == 0 && ok;
  std::fclose(source);
  ok = std::fclose(copy) == 0 && ok;
  if (!ok) {
    std::error_code ec;
    fs::remove(PathFromUtf8(backup), ec);
    return std::string();
  }
  return backup;
}

bool IsProgramFilePath(std::string_view path) {
  return EndsWithIgnoringCase(path.substr(FileNameStart(path)), ".fxp");
}

std::string CurveExportPath(const std::string& path) {
  if (!UsablePath(path)) return std::string();
  if (path.find(".csv") != std::string::npos || path.find(".CSV") != std::string::npos) return path;
  const std::size_t nameStart = FileNameStart(path);
  if (nameStart == path.size()) return std::string();  // a folder, no file name
  if (path.find('.', nameStart) == std::string::npos) return path + ".csv";
  return std::string();
}

// ---- The plug-in's file operations.

bool KromVelto::SavePresetTextFile(const std::string& path) {
  if (!UsablePath(path)) return false;
  Quarnholt::VstXSynthProgram program;
  std::string curveText;
  double waveform = 0.0;
  {
    // The sound as one whole: no block or host call may change it halfway.
    auto lock = Lock();
    curveText = m_DisplayDistortion.DistortionUnit().CurveToText();
    waveform = GetParam(ParameterIndex::OscillatorParameter(0, ParameterIndex::OscillatorRow::kWaveform))->Value();
    const PresetSlot* preset = GetPreset(CurrentPresetIndex());
    program.SetName(preset ? preset->Name() : "");
    program.Values() = m_Values;
  }
  // The waveform tables never change once built.
  return program.WriteTextFile(path, curveText, m_Waveforms.WaveToText(waveform));
}

bool KromVelto::LoadPresetTextFile(const std::string& path) {
  // A number the file holds as NaN or infinity takes the parameter's default.
  Quarnholt::VstXSynthProgram defaults;
  std::vector<PluginParameter> params = TakeStateLoadContext().params;
  for (int i = 0; i < kParameterCount; ++i) {
    PluginParameter& p = params[static_cast<std::size_t>(i)];
    p.Set(p.Default());
    defaults.SetValueByIndex(i, p.GetNormalized());
  }
  Quarnholt::VstXSynthProgram program;
  std::string curveText;
  if (!program.ReadTextFile(path, curveText, &defaults)) return false;
  Quarnholt::Distortion::CurveValues curve{};
  const bool hasCurve = !curveText.empty() && Quarnholt::Distortion::ParseCurveText(curveText, curve);

  auto lock = Lock();
  m_Values = program.Values();
  // The preset takes the file's name now, with the state from before the load: the restore
  // button brings the previous sound back.
  ModifyCurrentPreset(program.Name().c_str());
  // The bound controls follow once, when every parameter is in.
  const bool controlsFollowLater = m_ControlsFollowLater;
  m_ControlsFollowLater = true;
  for (int i = 0; i < kParameterCount; ++i) {
    GetParam(i)->SetNormalized(program.GetValueByIndex(i));
    HandleParamChange(i);
  }
  m_ControlsFollowLater = controlsFollowLater;
  if (hasCurve) {
    m_DisplayDistortion.DistortionUnit().InstallCurve(curve);
    m_AudioDistortion.DistortionUnit().CopyCurrentCurveFrom(m_DisplayDistortion.DistortionUnit());
  }
  if (!curveText.empty()) RefreshCurveEditorFromDistortion();
  if (!m_ControlsFollowLater) RefreshParamControls();
  PresetsChanged();
  return true;
}

bool KromVelto::SaveFxpFile(const std::string& path) {
  if (!UsablePath(path)) return false;
  StateChunk state;
  StartStateChunk(&state);
  std::string name;
  {
    auto lock = Lock();
    if (!SaveStateChunk(&state)) return false;
    if (const PresetSlot* preset = GetPreset(CurrentPresetIndex())) name = preset->Name();
  }
  name.resize(std::min(name.size(), kFxpNameBytes - 1));
  std::string file;
  file.reserve(kFxpChunkHeaderBytes + static_cast<std::size_t>(state.Size()));
  PutBigEndian(file, kFxpChunkMagic);
  PutBigEndian(file, static_cast<std::uint32_t>(state.Size()) + 52);
  PutBigEndian(file, kFxpOpaqueChunk);
  PutBigEndian(file, kFxpFormatVersion);
  PutBigEndian(file, static_cast<std::uint32_t>(Config().uniqueId));
  PutBigEndian(file, FxpVersion(Config().packedVersion));
  PutBigEndian(file, kFxpParameterCount);
  file.append(name);
  file.append(kFxpNameBytes - name.size(), '\0');
  PutBigEndian(file, static_cast<std::uint32_t>(state.Size()));
  file.append(reinterpret_cast<const char*>(state.Data()), static_cast<std::size_t>(state.Size()));
  return WriteFileSafely(path, file);
}

bool KromVelto::LoadFxpFile(const std::string& path) {
  std::string file;
  if (!ReadWholeFile(path, file)) return false;
  // The whole file is read and checked, and its state made, before anything is applied: a
  // refused file changes nothing.
  if (file.size() < kFxpHeaderBytes) return false;
  if (BigEndianAt(file, 0) != kFxpChunkMagic || BigEndianAt(file, 12) != kFxpFormatVersion ||
      BigEndianAt(file, 16) != static_cast<std::uint32_t>(Config().uniqueId))
    return false;
  const std::uint32_t format = BigEndianAt(file, 8);
  char name[kFxpNameBytes + 1] = {};
  std::memcpy(name, file.data() + kFxpNameOffset, kFxpNameBytes);

  StateChunk state;
  if (format == kFxpOpaqueChunk) {
    // The state alone says what the program is: hosts that write the program count where the
    // parameter count belongs, or no byte size, write the same state.
    if (file.size() < kFxpChunkHeaderBytes ||
        BigEndianAt(file, kFxpHeaderBytes) != file.size() - kFxpChunkHeaderBytes)
      return false;
    const std::size_t start =
        file.size() >= kFxpChunkHeaderBytes + 8 && LittleEndianAt(file, kFxpChunkHeaderBytes) == kChunkMagic
            ? kFxpChunkHeaderBytes + 8
            : kFxpChunkHeaderBytes;
    if (!state.Assign(file.data() + start, file.size() - start)) return false;
    if (CheckStateChunk(state, 0) != state.Size()) return false;
  } else if (format == kFxpParameters) {
    // Exactly one finite value for every parameter.
    if (BigEndianAt(file, 24) != static_cast<std::uint32_t>(kFxpParameterCount) ||
        file.size() != kFxpHeaderBytes + 4 * static_cast<std::size_t>(kFxpParameterCount))
      return false;
    std::vector<PluginParameter> params = TakeStateLoadContext().params;
    std::array<double, kFxpParameterCount> values{};
    for (int i = 0; i < kFxpParameterCount; ++i) {
      const float f = FloatAt(file, kFxpHeaderBytes + 4 * static_cast<std::size_t>(i));
      if (!std::isfinite(f)) return false;
      // Each value as the parameter takes a host's normalised value.
      PluginParameter& p = params[static_cast<std::size_t>(i)];
      p.SetNormalized(f);
      values[static_cast<std::size_t>(i)] = p.Value();
    }
    // A program file of parameters holds no curve: the loaded curve type's factory curve goes
    // with it, not whatever curve was showing before.
    const double* curve =
        m_DisplayDistortion.DistortionUnit().FactoryCurveData(Quarnholt::CurveTypeOfValue(values[ParameterIndex::kDistortionType]));
    state.PutInt32(kStateCount);
    for (int k = 0; k < kCurvePoints; ++k) state.PutDouble(curve[k]);
    for (double v : values) state.PutDouble(v);
    if (CheckStateChunk(state, 0) != state.Size()) return false;
  } else {
    return false;
  }

  {
    auto lock = Lock();
    if (LoadStateChunk(&state, 0) < 0) return false;
    ModifyCurrentPreset(name);
  }
  RequestHostDisplayUpdate();
  return true;
}

bool KromVelto::ExportCurveCsv(const std::string& path) {
  const std::string target = CurveExportPath(path);
  if (target.empty() || !m_DisplayDistortion.DistortionUnit().CurrentCurve()) return false;
  return WriteFileSafely(target, m_DisplayDistortion.DistortionUnit().CurveToText());
}
