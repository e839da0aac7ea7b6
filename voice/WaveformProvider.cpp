#include "voice/WaveformProvider.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <system_error>
#include <thread>
#include <vector>

#include "base/Random.h"
#include "effects/DistortionDataProvider.h"
#include "platform/PluginLocation.h"
#include "platform/Utf8Path.h"
#include "voice/WaveTableOscillator.h"

namespace {

constexpr int kN = Quarnholt::WaveformProvider::kCycleLength;
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

constexpr const char* kWaveformNames[Quarnholt::WaveformProvider::kWaveformCount] = {
    "Sine",          "Sawtooth",     "Pulse",         "QuadPulse",   "OctPulse",
    "Triangle",      "Trapez",       "X-Trapez",      "WhiteNoize",  "PinkNoize",
    "Noize",         "Low-Q Noise 1", "Low-Q Noise 2", "Low-Q Noise 3", "Wave-Scape",
    "Wave-Garden",   "Wave-Vibe",    "S-Receptor",    "D-Receptor",  "Pyrokinesis",
    "Shikoku",       "KIC 8462852",  "Synapsis",      "Brick-Breaker", "Geo-Chirp",
    "User1",         "User2",        "User3",         "User4",       "User5",
    "User6",         "User7",        "User8",         "User9",       "User10",
    "User11",        "User12",       "User13",        "User14",      "User15",
    "User16",
};

// Generated cycles by waveform number.
enum Generated {
  kNoize = 10,
  kLowQ1 = 11,
  kLowQ2 = 12,
  kLowQ3 = 13,
  kWaveScape = 14,
  kWaveGarden = 15,
  kWaveVibe = 16,
  kSReceptor = 17,
  kDReceptor = 18,
  kPyrokinesis = 19,
  kShikoku = 20,
  kKic = 21,
  kSynapsis = 22,
  kBrickBreaker = 23,
  kGeoChirp = 24,
};

constexpr double kGeneratedPeak = 0.98777;
// The generator's seed for the generated noise cycles and the white noise's listing.
constexpr std::uint32_t kWaveTableSeed = 1800;
constexpr double kUserWavePeak = 0.998777;
constexpr int kScaledUserWaves = 13;  // user waves 1-13 are brought to kUserWavePeak

// Triangle through 0 at u = 0, 1 at 0.25, -1 at 0.75.
double Tri(double u) {
  if (u <= 0.25) return 4.0 * u;
  if (u <= 0.75) return 2.0 - 4.0 * u;
  return 4.0 * u - 4.0;
}

double Frac(double u) { return u - std::floor(u); }

// A 14-bit noise value in [-1, 1) from one 15-bit draw.
double Noise14(int r) { return static_cast<double>((r & 0x3FFF) - 8192) / 8192.0; }

void AppendFixed10(std::string& out, double value) {
  char buffer[400];
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 10);
  if (r.ec == std::errc()) {
    out.append(buffer, r.ptr);
  } else {
    out.append("0.0000000000");
  }
}

double LittleEndianDouble(const unsigned char* bytes) {
  std::uint64_t bits = 0;
  for (int b = 7; b >= 0; --b) bits = (bits << 8) | bytes[b];
  return std::bit_cast<double>(bits);
}

}  // namespace

int WaveformNumberFromValue(double value) {
  const double choice = std::floor(value * 40.0 + 0.5);
  if (!(choice >= 0.0)) return 0;
  if (choice >= 40.0) return 40;
  return static_cast<int>(choice);
}

const char* WaveformName(int number) {
  if (number < 0 || number >= Quarnholt::WaveformProvider::kWaveformCount) return kWaveformNames[0];
  return kWaveformNames[number];
}

int WaveformIndexFromName(const std::string& name) {
  for (int w = 0; w < Quarnholt::WaveformProvider::kWaveformCount; ++w) {
    if (name == kWaveformNames[w]) return w;
  }
  if (name == "LQ Noize 1") return kLowQ1;
  if (name == "LQ Noize 2") return kLowQ2;
  if (name == "LQ Noize 3") return kLowQ3;
  if (name == "Wavescape") return kWaveScape;
  return 0;
}

namespace Quarnholt {

// Everything but the user files: the same in every instance, so it is computed once for the
// process (on first use, under the static's guard) and only read afterwards.
struct WaveformProvider::SharedCycles {
  std::unique_ptr<double[]> cycles;  // kWaveformCount cycles of kN samples
  WaveTableSet sets[kWaveformCount];
  std::uint32_t randomStateAfter = 0;  // the generator as generating the cycles leaves it

  SharedCycles() : cycles(std::make_unique<double[]>(static_cast<std::size_t>(kWaveformCount) * kN)) {
    // The user waves draw nothing and depend on nothing: helper threads make them while this
    // one makes the others, whose draws keep their order on this thread's generator. The
    // building thread's generator is then left as it was: GenerateBaseTables sets every
    // provider's thread as the generation would have left it.
    const std::uint32_t before = RandomState();
    ShareTasks(
        kUserWaveCount, [&](std::size_t k) { MakeUserCycle(cycles.get(), static_cast<int>(k) + 1); },
        [&] {
          GenerateCycles(cycles.get());
          randomStateAfter = RandomState();
          SeedRandom(before);
        });
    // The sets do not depend on each other either, so that the first instance in a process is
    // ready sooner.
    std::vector<int> played;
    for (int w = 0; w < kWaveformCount; ++w)
      if (IsTablePlayed(w)) played.push_back(w);
    ShareTasks(
        played.size(), [&](std::size_t k) { sets[played[k]].BuildFromWave(cycles.get() + played[k] * kN); },
        [] {});
  }

 private:
  // Runs first() on this thread, then task(0) to task(count - 1) on this thread and up to three
  // helpers side by side; returns once all are done. Without threads, this one does them all.
  template <class Task, class First>
  static void ShareTasks(std::size_t count, Task task, First first) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
      for (std::size_t k = next.fetch_add(1); k < count; k = next.fetch_add(1)) task(k);
    };
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned helpers = cores > 1 ? std::min(cores - 1, 3u) : 0u;
    std::vector<std::thread> threads;
    try {
      for (unsigned t = 0; t < helpers; ++t) threads.emplace_back(work);
    } catch (const std::system_error&) {
      // Fewer helpers; the ones started and this thread share the rest.
    }
    first();
    work();
    for (std::thread& t : threads) t.join();
  }
};

const WaveformProvider::SharedCycles& WaveformProvider::Shared() {
  static const SharedCycles shared;
  return shared;
}

WaveformProvider::WaveformProvider() { UseSharedCycles(); }

void WaveformProvider::UseSharedCycles() {
  const SharedCycles& shared = Shared();
  for (int w = 0; w < kWaveformCount; ++w) {
    m_cycle[w] = shared.cycles.get() + w * kN;
    m_set[w] = &shared.sets[w];
  }
  m_ownCycles.reset();
  m_ownSets.reset();
}

WaveformProvider::~WaveformProvider() = default;

std::string WaveformProvider::DefaultUserWaveDirectory() {
  const std::string library = PluginLibraryDirectory();
  if (library.empty()) return {};
  return Utf8FromPath(PathFromUtf8(library) / "waves");
}

bool WaveformProvider::IsTablePlayed(int waveform) {
  return waveform == 6 || waveform == 7 || (waveform >= kNoize && waveform < kWaveformCount);
}

const WaveTableSet& WaveformProvider::Set(int waveform) const {
  return *m_set[std::clamp(waveform, 0, kWaveformCount - 1)];
}

const double* WaveformProvider::BaseCycle(int waveform) const {
  if (!IsTablePlayed(waveform)) return nullptr;
  return m_cycle[waveform];
}

void WaveformProvider::FillStoredCycles(double* cycles) {
  double* trapez = cycles + 6 * kN;
  double* xTrapez = cycles + 7 * kN;
  for (int i = 0; i < kN; ++i) {
    trapez[i] = std::clamp(2.0 * Tri((i + 1) / static_cast<double>(kN)), -1.0, 1.0);
    xTrapez[i] = trapez[i];
  }
  // Inside each plateau the value jumps back across zero and ramps out to the plateau again.
  for (int i = 767; i <= 1278; ++i) xTrapez[i] = -0.5 + 3.0 * (i - 767) / 1024.0;
  for (int i = 2815; i <= 3326; ++i) xTrapez[i] = 0.5 - 3.0 * (i - 2815) / 1024.0;
}

void WaveformProvider::BuiltInUserWave(int n, double* table) {
  auto s = [](int k, double x) { return std::sin(kTwoPi * k * x); };
  auto c = [](int k, double x) { return std::cos(kTwoPi * k * x); };
  // Waves that come out at their own level; the rest are scaled to the peak given below.
  double peak = 1.0;
  bool keepLevel = false;
  for (int i = 0; i < kN; ++i) {
    const double x = i / static_cast<double>(kN);
    double v = 0.0;
    switch (n) {
      case 1:  // a leaning sine, slow out of zero
        v = 0.6506 * s(1, x) - 0.4427 * s(2, x) + 0.1 * s(3, x);
        keepLevel = true;
        break;
      case 2:  // octave organ
        v = s(1, x) + 0.5 * s(2, x) + 0.25 * s(4, x) + 0.125 * s(8, x);
        break;
      case 3:  // soft square
        v = std::tanh(4.0 * s(1, x));
        break;
      case 4:  // sine through a formant
        v = s(1, x) * (0.55 + 0.45 * c(7, x));
        break;
      case 5:  // odd partials, falling as 1/k
        for (int k = 1; k <= 15; k += 2) v += s(k, x) / k;
        break;
      case 6:  // pluck: a decaying cosine
        v = 0.9999 * std::exp(-5.3 * x) * c(3, x);
        keepLevel = true;
        break;
      case 7:  // bell partials
        v = s(1, x) + 0.45 * s(5, x) + 0.3 * s(9, x) + 0.2 * s(13, x);
        break;
      case 8:  // two-operator FM
        v = std::sin(kTwoPi * x + 2.2 * s(2, x));
        break;
      case 9:  // soft sawtooth
        for (int k = 1; k <= 24; ++k) v += ((k % 2 == 1) ? 1.0 : -1.0) * s(k, x) / k;
        peak = 0.92;
        break;
      case 10:  // sine with a fifth-power edge
        v = 0.6 * s(1, x) + 0.4 * std::pow(s(1, x), 5);
        break;
      case 11:  // stepped sine, 8 levels each side
        v = std::round(8.0 * s(1, x)) / 8.0;
        break;
      case 12:  // half-wave rectified sine
        v = std::max(s(1, x), 0.0) * 2.0 - 0.6366;
        break;
      case 13:  // ring-modulated sine
        v = s(1, x) * s(7, x) + 0.3 * s(1, x);
        peak = 0.9;
        break;
      case 14:  // squared-sign sine
        v = s(1, x) * std::fabs(s(1, x));
        peak = 0.88;
        break;
      case 15:  // growl
        v = s(1, x) + 0.5 * s(2, x) * c(11, x);
        peak = 0.95;
        break;
      default:  // 16: vowel
        v = s(1, x) * (1.0 + 0.8 * s(5, x));
        peak = 0.84;
        break;
    }
    table[i] = v;
  }
  if (!keepLevel) NormalizePeak(table, kN, peak);
}

void WaveformProvider::MakeUserCycle(double* cycles, int n) {
  double* wave = cycles + (kFirstUserWave + n - 1) * kN;
  BuiltInUserWave(n, wave);
  if (n <= kScaledUserWaves) NormalizePeak(wave, kN, kUserWavePeak);
}

void WaveformProvider::GenerateCycles(double* cycles) {
  FillStoredCycles(cycles);
  auto Cycle = [cycles](int w) { return cycles + w * kN; };
  SeedRandom(kWaveTableSeed);
  double* noize = Cycle(kNoize);
  double* lowQ1 = Cycle(kLowQ1);
  double* lowQ2 = Cycle(kLowQ2);
  double* lowQ3 = Cycle(kLowQ3);
  double* waveScape = Cycle(kWaveScape);
  double* waveGarden = Cycle(kWaveGarden);
  double* waveVibe = Cycle(kWaveVibe);
  double* sReceptor = Cycle(kSReceptor);
  double* dReceptor = Cycle(kDReceptor);
  double* pyrokinesis = Cycle(kPyrokinesis);
  double* shikoku = Cycle(kShikoku);
  double* kic = Cycle(kKic);
  double* synapsis = Cycle(kSynapsis);
  double* brickBreaker = Cycle(kBrickBreaker);
  double* geoChirp = Cycle(kGeoChirp);

  double held75 = 0.0;
  double held50 = 0.0;
  double held25 = 0.0;
  for (int i = 0; i < kN; ++i) {
    const double x = i / static_cast<double>(kN);
    const double tri = Tri(x);
    const double s = std::sin(kTwoPi * x);
    const double sinHalf = std::sin(kPi * x);

    // The draws keep this order so the noise cycles are the same in every run.
    noize[i] = Noise14(DrawRandom());
    if (i % 75 == 0) held75 = Noise14(DrawRandom());
    if (i % 50 == 0) {
      const double v = Noise14(DrawRandom());
      held50 = 0.5 * (Tri(x / 2.0) * v + v);
    }
    if (i % 25 == 0) held25 = Noise14(DrawRandom()) * tri;
    if (i % 100 == 0) DrawRandom();

    double folded = s;
    if (s > 0.5) {
      folded = s - tri;
    } else if (s < -0.5) {
      folded = s + std::fabs(tri);
    }
    pyrokinesis[i] = -folded * sinHalf;

    lowQ1[i] = held75 * (0.2 * pyrokinesis[i] + 0.8);
    lowQ2[i] = 0.2 * tri * held50 + 0.8 * held50 + 0.1 * s;
    lowQ3[i] = held25;

    waveScape[i] = -std::sin(4.0 * kPi * x) * sinHalf * sinHalf;
    const double sinHalf2 = sinHalf * sinHalf;
    waveGarden[i] = sinHalf2 * sinHalf2 * std::sin(4.0 * kPi * x) +
                    0.25 * (1.0 - sinHalf) * std::sin(12.0 * kPi * x);
    waveVibe[i] = std::sin(8.0 * kPi * x) * sinHalf2;
    sReceptor[i] = std::clamp(std::tan(kPi * x), -4.0, 4.0);
    dReceptor[i] = std::clamp(std::tan(kTwoPi * x), -4.0, 4.0);

    if (x < 0.25 || x >= 0.75) {
      shikoku[i] = 0.5 * Tri(Frac(2.0 * x));
    } else {
      shikoku[i] = Tri(Frac(2.0 * (x - 0.25)));
    }

    const double kicBody = x < 0.5 ? std::clamp(4.4 * std::sin(4.0 * kPi * x), -1.0, 1.0)
                                   : 0.5 * Tri(Frac(2.0 * (x - 0.5)));
    kic[i] = kicBody + 0.25 * Tri(Frac(4.0 * x));

    const double q = i < kN / 2 ? 1.0 : -1.0;
    synapsis[i] =
        std::clamp(0.7 * q - 0.4 * q * std::sin(16.0 * kPi * x) * sinHalf2, -1.0, 1.0);

    if (x >= 0.1 && x < 0.3) {
      brickBreaker[i] = 1.0;
    } else if (x >= 0.6 && x < 0.7) {
      brickBreaker[i] = -1.0;
    } else {
      brickBreaker[i] = 0.0;
    }

    geoChirp[i] = Tri(Frac(60.0 * std::pow(1.0 - x, 15))) * std::cos(kPi * x / 2.0);
  }

  for (int w : {kNoize, kLowQ1, kLowQ2, kLowQ3, kPyrokinesis, kSReceptor, kDReceptor, kShikoku,
                kKic, kSynapsis, kGeoChirp, kWaveGarden}) {
    NormalizePeak(Cycle(w), kN, kGeneratedPeak);
  }
}

void WaveformProvider::GenerateBaseTables() {
  SeedRandom(Shared().randomStateAfter);
  LoadUserWaves();
}

void WaveformProvider::BuildWaveTableSets() {
  if (!m_ownSets) return;
  for (int n = 1; n <= kUserWaveCount; ++n) {
    const int w = kFirstUserWave + n - 1;
    WaveTableSet& set = m_ownSets[n - 1];
    set.Clear();
    if (m_cycle[w] != Shared().cycles.get() + w * kN) set.BuildFromWave(m_cycle[w]);
  }
}

void WaveformProvider::LoadUserWaves() {
  UseSharedCycles();
  // Never the current directory or a drive root: without a known folder no file is read.
  const std::string directory =
      m_userWaveDirectory.empty() ? DefaultUserWaveDirectory() : m_userWaveDirectory;
  if (directory.empty()) return;
  // A user wave a file feeds gets a cycle (and, once built, a set) of this provider's own.
  std::unique_ptr<double[]> wave = std::make_unique<double[]>(kN);
  auto load = [&](const std::string& path, int n) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(PathFromUtf8(path), error)) return;
    BuiltInUserWave(n, wave.get());
    if (!LoadUserWaveFile(path.c_str(), wave.get())) return;
    if (!m_ownCycles) {
      m_ownCycles = std::make_unique<double[]>(static_cast<std::size_t>(kUserWaveCount) * kN);
      m_ownSets = std::make_unique<WaveTableSet[]>(kUserWaveCount);
    }
    double* own = m_ownCycles.get() + (n - 1) * kN;
    std::copy(wave.get(), wave.get() + kN, own);
    if (n <= kScaledUserWaves) NormalizePeak(own, kN, kUserWavePeak);
    const int w = kFirstUserWave + n - 1;
    m_cycle[w] = own;
    m_set[w] = &m_ownSets[n - 1];  // empty until BuildWaveTableSets
  };
  for (int n = 1; n <= kUserWaveFileCount; ++n) {
    char name[24];
    std::snprintf(name, sizeof name, "user%02d.raw", n);
    const std::string path = Utf8FromPath(PathFromUtf8(directory) / name);
    load(path, n);
    if (n != kUserWaveFileCount) continue;
    for (int m = n + 1; m <= kLastWaveOfFileTen; ++m) load(path, m);
  }
}

bool WaveformProvider::LoadUserWaveFile(const char* path, double* table) {
  if (path == nullptr || path[0] == '\0' || table == nullptr) return false;
  // Only a regular file: a FIFO or a device in the waves folder must not stall construction.
  std::FILE* file = OpenRegularFileUtf8(path);
  if (file == nullptr) return false;

  // Only the first kN doubles matter, so a huge file costs no more than a full one.
  std::vector<unsigned char> bytes(static_cast<std::size_t>(kN) * 8);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const std::size_t read = std::fread(bytes.data() + got, 1, bytes.size() - got, file);
    if (read == 0) break;
    got += read;
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return false;

  const int count = static_cast<int>(got / 8);
  // Read into a copy first: a short cycle is stretched from it into the table.
  std::vector<double> samples(static_cast<std::size_t>(count));
  double* scratch = samples.data();
  for (int k = 0; k < count; ++k) {
    const double value = LittleEndianDouble(bytes.data() + 8 * k);
    // An infinity or NaN would turn the peak scaling into NaNs; silence that one sample only.
    scratch[k] = std::isfinite(value) ? value : 0.0;
  }

  if (count >= kN) {
    std::copy(scratch, scratch + kN, table);
    return true;
  }
  if (count == 0) return true;  // nothing to stretch: the built-in cycle stays
  // Stretch a short cycle over the table. Near the end the rounded position runs past the last
  // sample and wraps to the first, as the cycle repeats, so no built-in value is left behind.
  for (int i = 0; i < kN; ++i) {
    const double p = static_cast<double>(count) * i / kN;
    const int k = static_cast<int>(p);
    int j = static_cast<int>(std::floor(p + 0.5));
    if (j >= count) j -= count;
    // Halved first so that two huge finite samples cannot add up to an infinity.
    table[i] = 0.5 * scratch[j] + 0.5 * scratch[k];
  }
  return true;
}

std::string WaveformProvider::WaveToText(double waveformValue) const {
  const int w = WaveformNumberFromValue(waveformValue);
  std::string text;
  text.reserve(static_cast<std::size_t>(kN) * 14);
  if (w == kWhiteNoise) {
    // The same listing at every save, so that a loaded preset saves back to the text it came
    // from; and the thread's generator is left as it was, as for the previews.
    const std::uint32_t saved = RandomState();
    SeedRandom(kWaveTableSeed);
    for (int k = 0; k < kN; ++k) {
      if (k > 0) text.push_back(',');
      AppendFixed10(text, (DrawRandom() % 17000 - 8500) / 8500.0);
    }
    SeedRandom(saved);
  } else if (w < kPolyBlepWaveformCount) {
    const PolyBlepWaveform& shape = kPolyBlepWaveforms[w];
    PolyBLEP blep;
    blep.SetShape(shape.shape);
    blep.SetPulseWidth(shape.pulseWidth);
    blep.SetOutputOffset(shape.outputOffset);
    blep.SetSampleRate(kN);
    blep.SetIncrement(1.0 / kN);
    blep.SetAmplitude(1.0);
    blep.SetPhase(0.0);
    for (int k = 0; k < kN; ++k) {
      if (k > 0) text.push_back(',');
      AppendFixed10(text, blep.GetValue() + shape.outputOffset);
      blep.AdvancePhase();
    }
  } else {
    const WaveTableSet& set = *m_set[w];
    const WaveTableSet::Table* table = set.Count() > 0 ? &set.TableAt(0) : nullptr;
    for (int k = 0; k < kN; ++k) {
      if (k > 0) text.push_back(',');
      double value = 0.0;
      if (table != nullptr) {
        const std::uint64_t index = static_cast<std::uint64_t>(table->length) * k / kN;
        value = table->samples[index];
      }
      AppendFixed10(text, value);
    }
  }
  return text;
}

void WaveformProvider::RenderPreview(double waveformValue, double phaseCycles, double* out) const {
  const int w = WaveformNumberFromValue(waveformValue);
  if (w == kWhiteNoise || w == kPinkNoise) {
    // The picture leaves the thread's generator as it found it: a host that plays and draws on
    // one thread must not hear the editor in the voices' noise.
    const std::uint32_t saved = RandomState();
    const double level = w == kWhiteNoise ? 1.0 : 0.5;
    for (int k = 0; k < kPreviewPoints; ++k) {
      out[k] = (2.0 * DrawRandom() / kRandomMax - 1.0) * level;
    }
    SeedRandom(saved);
    return;
  }
  const double start = WrapPhase(phaseCycles);
  if (w < kPolyBlepWaveformCount) {
    const PolyBlepWaveform& shape = kPolyBlepWaveforms[w];
    PolyBLEP blep;
    blep.SetShape(shape.shape);
    blep.SetPulseWidth(shape.pulseWidth);
    blep.SetOutputOffset(shape.outputOffset);
    blep.SetSampleRate(kPreviewPoints);
    blep.SetIncrement(1.0 / kPreviewPoints);
    blep.SetAmplitude(1.0);
    blep.SetPhase(start);
    for (int k = 0; k < kPreviewPoints; ++k) {
      out[k] = blep.GetValue() + shape.outputOffset;
      blep.AdvancePhase();
    }
    return;
  }
  const WaveTableSet& set = *m_set[w];
  if (set.Count() == 0) {
    std::fill(out, out + kPreviewPoints, 0.0);
    return;
  }
  const WaveTableSet::Table& table = set.TableAt(0);
  for (int k = 0; k < kPreviewPoints; ++k) {
    const double u = WrapPhase(static_cast<double>(k) / kPreviewPoints + phaseCycles);
    out[k] = table.samples[static_cast<std::uint32_t>(table.length * u)];
  }
}

}  // namespace Quarnholt
