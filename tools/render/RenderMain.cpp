// kv_render: renders a note list or a MIDI file through the plug-in into a stereo WAV file.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

#include "harness/NoteList.h"
#include "harness/VstHost.h"
#include "harness/WavWriter.h"

namespace {

// Printed to stdout for --help and to stderr after a usage error. KV_PLUGIN_PATH is joined to the
// neighbouring literals at compile time, so it has to be a string literal.
constexpr const char* kUsage =
    "usage: kv_render (--notes LIST | --midi FILE.mid) --out FILE.wav [options]\n"
    "  --notes LIST      start_seconds:note:velocity:duration_seconds,...\n"
    "  --midi FILE.mid   standard MIDI file, format 0 or 1\n"
    "  --out FILE.wav    output file\n"
    "  --program N       program to select first (default 0)\n"
    "  --length SECONDS  length of the render (default: last event + 2 s)\n"
    "  --rate HZ         sample rate (default 44100)\n"
    "  --block FRAMES    block size (default 512)\n"
    "  --bits 16|32      16-bit PCM or 32-bit float WAV (default 16)\n"
    "  --tempo BPM       host tempo, 0 = none (default 120, or a MIDI file's first tempo)\n"
    "  --double          process in double precision\n"
    "  --plugin PATH     plug-in library (default " KV_PLUGIN_PATH ")\n";

// Silence rendered after the last event when --length is not given; the sum is still capped by
// kMaxLengthSeconds.
constexpr double kDefaultTailSeconds = 2.0;
// Upper bound both for an explicit --length and for the length derived from the score.
constexpr double kMaxLengthSeconds = 3600.0;

// Filled by ParseArguments. The optionals keep "not given" apart from any value, so that main can
// derive the length and the tempo from the score.
struct Options {
  std::string notes;
  std::string midiPath;
  std::string outPath;
  std::string pluginPath = KV_PLUGIN_PATH;
  int program = 0;
  std::optional<double> lengthSeconds;
  double sampleRateHz = 44100.0;
  int blockFrames = 512;
  int bits = 16;
  std::optional<double> tempoBpm;
  bool doublePrecision = false;
};

// Lets main write `return Fail(...)`. Exit codes in this file are 1 for a run that failed, 2 for a
// bad command line and 3 for non-finite output.
int Fail(const std::string& message) {
  std::fprintf(stderr, "kv_render: %s\n", message.c_str());
  return 1;
}

// Accepts only text that parses completely: "44100" passes, while "44100x" and "" fail. For
// floating-point types the result must also be finite.
template <typename T>
bool ParseNumber(std::string_view text, T& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(out)) return false;
  }
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Returns an error message, or an empty string when the command line is usable.
std::string ParseArguments(int argc, char** argv, Options& o, bool& help) {
  // Every flag except --help, -h and --double takes the next argument as its value. A repeated
  // flag overwrites the earlier value.
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    // Returns at once with no error, so arguments after it are not checked.
    if (flag == "--help" || flag == "-h") {
      help = true;
      return {};
    }
    if (flag == "--double") {
      o.doublePrecision = true;
      continue;
    }
    // A value flag given as the last argument has nothing left to consume.
    if (i + 1 >= argc) return "missing value after " + std::string(flag);
    const std::string_view value = argv[++i];
    const auto bad = [&flag, &value](const char* expected) {
      return "bad value '" + std::string(value) + "' for " + std::string(flag) + ": expected " + expected;
    };
    // Doubles are parsed here and stored only after their range check passes.
    double number = 0.0;
    if (flag == "--notes") {
      o.notes = value;
    } else if (flag == "--midi") {
      o.midiPath = value;
    } else if (flag == "--out") {
      o.outPath = value;
    } else if (flag == "--plugin") {
      o.pluginPath = value;
    } else if (flag == "--program") {
      if (!ParseNumber(value, o.program) || o.program < 0) return bad("a program number >= 0");
    } else if (flag == "--length") {
      if (!ParseNumber(value, number) || number <= 0.0 || number > kMaxLengthSeconds)
        return bad("seconds, more than 0 and at most 3600");
      o.lengthSeconds = number;
    } else if (flag == "--rate") {
      // The rate must be whole because it is later cast to an integer WAV rate: 44100.5 is
      // rejected and 48000 is accepted.
      if (!ParseNumber(value, number) || number < 8000.0 || number > 768000.0 || number != std::floor(number))
        return bad("a whole sample rate from 8000 to 768000 Hz");
      o.sampleRateHz = number;
    } else if (flag == "--block") {
      if (!ParseNumber(value, o.blockFrames) || o.blockFrames < 1 || o.blockFrames > 65536)
        return bad("a block size from 1 to 65536 frames");
    } else if (flag == "--bits") {
      if (!ParseNumber(value, o.bits) || (o.bits != 16 && o.bits != 32)) return bad("16 or 32");
    } else if (flag == "--tempo") {
      if (!ParseNumber(value, number) || number < 0.0 || number > 999.0) return bad("0 to 999 bpm");
      o.tempoBpm = number;
    } else {
      return "unknown option " + std::string(flag);
    }
  }
  // Both empty or both set compare equal, so either case is an error.
  if (o.notes.empty() == o.midiPath.empty()) return "give exactly one of --notes and --midi";
  if (o.outPath.empty()) return "--out is required";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  bool help = false;
  const std::string usageError = ParseArguments(argc, argv, options, help);
  if (help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!usageError.empty()) {
    std::fprintf(stderr, "kv_render: %s\n%s", usageError.c_str(), kUsage);
    return 2;
  }

  // A bare file name such as "out.wav" has an empty parent, so the check is skipped. The
  // error_code overload returns false instead of throwing.
  const std::filesystem::path outDirectory = std::filesystem::path(options.outPath).parent_path();
  std::error_code dirError;
  if (!outDirectory.empty() && !std::filesystem::is_directory(outDirectory, dirError))
    return Fail("output folder '" + outDirectory.string() + "' does not exist");

  // Both parsers receive the sample rate. The result carries the events, an error text, the last
  // event time and the first tempo.
  const harness::ParseResult score = options.midiPath.empty()
                                         ? harness::ParseNoteList(options.notes, options.sampleRateHz)
                                         : harness::ReadMidiFile(options.midiPath, options.sampleRateHz);
  if (!score.ok()) return Fail(score.error);
  // An explicit --tempo wins, even 0. Otherwise a positive first tempo from the score is used, and
  // otherwise 120.
  const double tempoBpm = options.tempoBpm.value_or(score.firstTempoBpm > 0.0 ? score.firstTempoBpm : 120.0);
  // For example, a last event at 3.5 s gives 5.5 s. A score ending near the cap gives 3600 s.
  const double lengthSeconds = options.lengthSeconds.value_or(
      std::min(score.lastEventSeconds + kDefaultTailSeconds, kMaxLengthSeconds));
  // For example, 5.5 s at 44100 Hz rounds to 242550 frames.
  const auto frames = static_cast<std::int64_t>(std::llround(lengthSeconds * options.sampleRateHz));

  // dlopen searches the library path for a bare file name; a file that is there is meant as is.
  std::error_code pathError;
  if (std::filesystem::is_regular_file(options.pluginPath, pathError))
    options.pluginPath = std::filesystem::absolute(options.pluginPath, pathError).string();
  harness::VstHost host;
  if (!host.Load(options.pluginPath)) return Fail(host.LastError());
  const vst::AEffect* effect = host.Effect();
  // Guarantees that outputs[0] exists when the channels are read after rendering.
  if (effect->numOutputs < 1) return Fail("the plug-in has no outputs");
  // Programs are numbered from 0, so N programs allow 0..N-1.
  if (options.program >= host.NumPrograms())
    return Fail("program " + std::to_string(options.program) + " out of range: the plug-in has " +
                std::to_string(host.NumPrograms()) + " programs");
  const auto precision = options.doublePrecision ? harness::Precision::Float64 : harness::Precision::Float32;
  // Double precision is accepted only when the plug-in's flags advertise it.
  if (options.doublePrecision && (effect->flags & vst::effFlagsCanDoubleReplacing) == 0)
    return Fail("the plug-in cannot process in double precision");

  // The plug-in is configured first (tempo, open, rate, block size, precision, program), then
  // resumed. The score is scheduled before Render runs the given number of frames.
  host.SetTempo(tempoBpm);
  host.Open();
  host.SetSampleRate(options.sampleRateHz);
  host.SetBlockSize(options.blockFrames);
  host.SetProcessPrecision(precision);
  host.SetProgram(options.program);
  host.Resume();
  host.Schedule(score.events);
  std::vector<std::vector<double>> outputs;
  // Render returns every channel as doubles in either precision, one vector per output.
  if (!host.Render(frames, precision, outputs)) return Fail(host.LastError());
  // The output vectors belong to this function, so they are still read after the plug-in is
  // unloaded.
  host.Unload();

  // A mono plug-in goes to both sides.
  const std::vector<double>& left = outputs[0];
  const std::vector<double>& right = outputs.size() > 1 ? outputs[1] : outputs[0];
  // Non-finite samples are counted and skipped, so they never reach the peak.
  double peak = 0.0;
  std::size_t nonFinite = 0;
  for (const auto* channel : {&left, &right}) {
    for (const double x : *channel) {
      if (!std::isfinite(x)) {
        ++nonFinite;
        continue;
      }
      peak = std::max(peak, std::fabs(x));
    }
  }

  // 16 and 32 are the only values ParseArguments accepts for --bits.
  const auto format = options.bits == 32 ? harness::WavFormat::Float32 : harness::WavFormat::Pcm16;
  std::string error;
  // The rate was checked to be whole and at most 768000, so the cast keeps its value.
  if (!harness::WriteWav(options.outPath, left, right, static_cast<std::uint32_t>(options.sampleRateHz),
                         format, error))
    return Fail(error);

  std::error_code ec;
  // Used only for the message. If resolving the path fails, the path is printed as given.
  const std::filesystem::path absolute =
      std::filesystem::weakly_canonical(std::filesystem::absolute(options.outPath), ec);
  std::printf("wrote %s (%lld frames, %d-bit, %.0f Hz, program %d, tempo %g bpm)\n",
              (ec ? options.outPath : absolute.string()).c_str(), static_cast<long long>(frames),
              options.bits, options.sampleRateHz, options.program, tempoBpm);
  // For example, a peak of 0.5 reads -6.02 dBFS. A zero peak is reported separately, so log10(0)
  // is never taken.
  if (peak > 0.0)
    std::printf("peak %.6g (%.2f dBFS)\n", peak, 20.0 * std::log10(peak));
  else
    std::printf("peak 0 (silent)\n");
  // The WAV file has already been written. Exit code 3 still marks the run as failed.
  if (nonFinite > 0) {
    std::fprintf(stderr, "kv_render: warning: %zu samples were NaN or infinite\n", nonFinite);
    return 3;
  }
  return 0;
}
