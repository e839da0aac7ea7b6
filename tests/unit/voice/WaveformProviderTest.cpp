/*
 * Tests the waveform provider. It covers the name and number table of the 41 waveforms, the cycles
 * it generates or stores, and the band-limited sets built from them. It also covers the text
 * export, the 105-point previews, and user waves read from raw files of little-endian doubles. A
 * provider is prepared in order: point it at a user-wave folder, generate the base cycles, then
 * build the sets, and the tests use fresh temporary folders so no stray files interfere. Several
 * tests check that the provider leaves the thread's random generator as it found it, and that its
 * own noise does not depend on that generator's state.
 */
#include "voice/WaveformProvider.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/Random.h"
#include "platform/PluginLocation.h"

namespace fs = std::filesystem;
using Quarnholt::DrawRandom;
using Quarnholt::RandomState;
using Quarnholt::SeedRandom;
using Quarnholt::WaveformProvider;

namespace {

constexpr int kN = 4096;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class TempDir {
 public:
  // A new folder each time: create_directory answers false for one that already exists.
  TempDir() {
    // The clock stamp separates runs and the counter separates folders made within one run. Up to
    // 100 names are tried; if all fail, the path stays empty.
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
      const fs::path candidate = fs::temp_directory_path() / ("kv-waves-" + std::to_string(stamp) + "-" +
                                                              std::to_string(counter.fetch_add(1)));
      std::error_code error;
      if (fs::create_directory(candidate, error)) m_path = candidate;
    }
  }
  ~TempDir() {
    std::error_code ignored;
    // Removal errors go into the error code, so the destructor never throws, and an empty path is
    // never removed.
    if (!m_path.empty()) fs::remove_all(m_path, ignored);
  }
  const fs::path& Path() const { return m_path; }
  std::string File(const std::string& name) const { return (m_path / name).string(); }

 private:
  fs::path m_path;
};

fs::path ExecutablePath() {
#ifdef _WIN32
  // A null module handle asks for the running executable; the buffer is then trimmed to the length
  // the call returns.
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return fs::path(path);
#else
  // /proc/self/exe links to the running binary, and canonical resolves that link.
  return fs::canonical("/proc/self/exe");
#endif
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Little-endian whatever the host order.
std::vector<std::uint8_t> EncodeDoubles(const std::vector<double>& values) {
  std::vector<std::uint8_t> bytes;
  for (double v : values) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Lowest byte first, taken by shifting the raw bits, so the file layout does not depend on the
    // host's byte order.
    for (int b = 0; b < 8; ++b) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
  }
  return bytes;
}

void WriteDoubles(const std::string& path, const std::vector<double>& values) {
  WriteBytes(path, EncodeDoubles(values));
}

double PeakOf(const double* x) {
  double m = 0.0;
  for (int i = 0; i < kN; ++i) m = std::max(m, std::fabs(x[i]));
  return m;
}

std::vector<double> BuiltIn(int n) {
  std::vector<double> t(kN);
  WaveformProvider::BuiltInUserWave(n, t.data());
  return t;
}

// User wave n, counted from 1, is base cycle kFirstUserWave + n - 1.
const double* UserCycle(const WaveformProvider& p, int n) {
  return p.BaseCycle(WaveformProvider::kFirstUserWave + n - 1);
}

// Splits on every comma with no quoting, so n commas give n + 1 fields and empty text gives one
// empty field.
std::vector<std::string> SplitFields(const std::string& text) {
  std::vector<std::string> fields(1);
  for (char c : text) {
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back().push_back(c);
    }
  }
  return fields;
}

// Ten decimals, the same form the export writes, so fields compare as strings.
std::string Fixed10(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.10f", v);
  return buffer;
}

// A value whose floor(40v + 0.5) is the waveform number w.
double ValueOf(int w) { return w / 40.0; }

}  // namespace

// Numbers 0 to 40 map to names both ways. A name must match exactly, so a wrong case, a trailing
// space or an unknown user number falls back to 0, while the listed older spellings are accepted
// as aliases.
TEST(WaveformNames, NumbersAndNamesRoundTrip) {
  const char* const names[41] = {
      "Sine",        "Sawtooth",      "Pulse",         "QuadPulse",     "OctPulse",
      "Triangle",    "Trapez",        "X-Trapez",      "WhiteNoize",    "PinkNoize",
      "Noize",       "Low-Q Noise 1", "Low-Q Noise 2", "Low-Q Noise 3", "Wave-Scape",
      "Wave-Garden", "Wave-Vibe",     "S-Receptor",    "D-Receptor",    "Pyrokinesis",
      "Shikoku",     "KIC 8462852",   "Synapsis",      "Brick-Breaker", "Geo-Chirp",
      "User1",       "User2",         "User3",         "User4",         "User5",
      "User6",       "User7",         "User8",         "User9",         "User10",
      "User11",      "User12",        "User13",        "User14",        "User15",
      "User16"};
  for (int w = 0; w < 41; ++w) {
    EXPECT_STREQ(WaveformName(w), names[w]) << w;
    EXPECT_EQ(WaveformIndexFromName(names[w]), w) << names[w];
  }
  // Numbers outside 0 to 40 are named as waveform 0.
  for (int w : {-1, 41, 1000}) EXPECT_STREQ(WaveformName(w), "Sine") << w;

  struct Alias {
    const char* text;
    int number;
  };
  for (const Alias& a : {Alias{"LQ Noize 1", 11}, Alias{"LQ Noize 2", 12}, Alias{"LQ Noize 3", 13},
                         Alias{"Wavescape", 14}, Alias{"sine", 0}, Alias{"", 0},
                         Alias{"User17", 0}, Alias{"Wave-Vibe ", 0}, Alias{"user1", 0}}) {
    EXPECT_EQ(WaveformIndexFromName(a.text), a.number) << '"' << a.text << '"';
  }
}

TEST(WaveformNames, ValueToNumberIsClampedToTheTable) {
  struct Case {
    double value;
    int number;
  };
  // The value is scaled by 40 and rounded. For example, 0.0124 gives 0.496 + 0.5 = 0.996, floor 0,
  // while 0.0125 gives exactly 1. Results clamp to 0..40, NaN gives 0 and infinity gives 40.
  for (const Case& c : {Case{0.0, 0}, Case{0.0124, 0}, Case{0.0125, 1}, Case{0.5, 20},
                        Case{1.0, 40}, Case{1.2, 40}, Case{-0.01, 0}, Case{-0.5, 0},
                        Case{kNaN, 0}, Case{kInf, 40}, Case{-kInf, 0}}) {
    EXPECT_EQ(WaveformNumberFromValue(c.value), c.number) << c.value;
  }
}

TEST(WaveformCycles, GeneratedCyclesMatchHandComputedValues) {
  TempDir empty;
  DrawRandom();  // whatever the thread drew before, the cycles start from seed 1800
  WaveformProvider p;
  // An empty folder, so every user wave comes from its built-in cycle.
  p.SetUserWaveDirectory(empty.Path().string());
  p.GenerateBaseTables();

  // Worked out from the formulas and the generator outside this code base: seed 1800 gives the
  // draws 5916, 2023, 7449, ...; sample 0 takes five draws (noise, H75, H50, H25, one unused),
  // later samples one plus those whose period divides the index.
  struct Sample {
    int waveform;
    int index;
    double value;
  };
  const Sample samples[] = {
      {10, 0, -0.27456821201758674},   {10, 1, -0.74420531631656084},
      {10, 2, -0.089632768685881783},  {10, 4095, 0.15429382388861751},
      {11, 0, -0.35022936973446578},   {11, 74, -0.34966676993893508},
      {11, 75, -0.22294124018727871},  {11, 150, 0.67080294059015555},
      {12, 0, 0.42688935067418976},    {12, 50, 0.18161196902548388},
      {12, 100, 0.31447550750093045},  {13, 0, 0.0},
      {13, 24, 0.0},                   {13, 25, 0.017918388213866043},
      {13, 26, 0.017918388213866043},  {13, 50, -0.019812927658336751},
      {14, 512, -0.14644660940672624}, {14, 1000, -0.035428428153335495},
      {15, 300, 0.094483459867686456}, {15, 1500, -0.85753942953385109},
      {16, 100, 0.0033806943439018402}, {16, 700, -0.23915762403385454},
      {17, 1000, 0.23801451465212825}, {17, 2048, 0.98777},
      {17, 3000, -0.27584175954015078}, {18, 500, 0.23801451465212825},
      {18, 1024, 0.98777},             {19, 512, -0.16222999342953193},
      {19, 3000, 0.097938589546636035}, {20, 500, 0.48230957031249999},
      {20, 1500, 0.91831742187499998}, {20, 3500, -0.41285699218749999},
      {21, 300, 0.95381540624999994},  {21, 2500, 0.39510800000000001},
      {22, 0, 0.69143900000000003},    {22, 100, 0.68925483953580924},
      {22, 2048, -0.69143900000000047}, {22, 2100, -0.45644763522085857},
      {23, 409, 0.0},                  {23, 410, 1.0},
      {23, 1228, 1.0},                 {23, 1229, 0.0},
      {23, 2458, -1.0},                {23, 2867, -1.0},
      {23, 2868, 0.0},                 {24, 100, 0.34796645423739792},
      {24, 2000, 0.0074493687189423237},
  };
  for (const Sample& s : samples) {
    EXPECT_NEAR(p.BaseCycle(s.waveform)[s.index], s.value, 1e-12)
        << WaveformName(s.waveform) << " [" << s.index << "]";
  }

  // The louder generated cycles share one peak; the others keep their own level.
  for (int w : {10, 11, 12, 13, 15, 17, 18, 19, 20, 21, 22, 24}) {
    EXPECT_NEAR(PeakOf(p.BaseCycle(w)), 0.98777, 1e-12) << WaveformName(w);
  }
  EXPECT_EQ(PeakOf(p.BaseCycle(23)), 1.0);
  EXPECT_NEAR(PeakOf(p.BaseCycle(14)), 0.8696179758884457, 1e-12);
}

TEST(WaveformCycles, StoredTrapezCycles) {
  WaveformProvider p;
  struct Sample {
    int index;
    double trapez;
    double xTrapez;
  };
  // These samples come from a provider that never generated anything, so the two cycles exist from
  // construction. Trapez holds 1.0 from 766 through 1279, while X-Trapez drops to -0.5 at 767 and
  // climbs back to 1.0 by 1279.
  for (const Sample& s : {Sample{0, 0.001953125, 0.001953125}, Sample{510, 0.998046875, 0.998046875},
                          Sample{766, 1.0, 1.0}, Sample{767, 1.0, -0.5},
                          Sample{1000, 1.0, 0.1826171875}, Sample{1278, 1.0, 0.9970703125},
                          Sample{1279, 1.0, 1.0}, Sample{2047, 0.0, 0.0},
                          Sample{2815, -1.0, 0.5}, Sample{3326, -1.0, -0.9970703125},
                          Sample{3327, -1.0, -1.0}, Sample{4095, 0.0, 0.0}}) {
    EXPECT_DOUBLE_EQ(p.BaseCycle(6)[s.index], s.trapez) << s.index;
    EXPECT_DOUBLE_EQ(p.BaseCycle(7)[s.index], s.xTrapez) << s.index;
  }
}

class WaveformProviderTest : public ::testing::Test {
 protected:
  // Built once for the whole suite, in the required order: folder, base cycles, sets. Every test
  // on this fixture only reads it.
  static void SetUpTestSuite() {
    s_dir = new TempDir;
    s_provider = new WaveformProvider;
    s_provider->SetUserWaveDirectory(s_dir->Path().string());
    s_provider->GenerateBaseTables();
    s_provider->BuildWaveTableSets();
  }
  // The provider is deleted before the folder it was pointed at.
  static void TearDownTestSuite() {
    delete s_provider;
    delete s_dir;
  }
  static const WaveformProvider& P() { return *s_provider; }
  // The first table of waveform w's set.
  static const double* Table0(int w) { return P().Set(w).TableAt(0).samples.get(); }

  static TempDir* s_dir;
  static WaveformProvider* s_provider;
};

TempDir* WaveformProviderTest::s_dir = nullptr;
WaveformProvider* WaveformProviderTest::s_provider = nullptr;

TEST_F(WaveformProviderTest, EveryTablePlayedWaveformHasASet) {
  for (int w = 0; w < 41; ++w) {
    // Only 6, 7 and 10 onward have a set and a base cycle; 0 to 5, 8 and 9 have neither.
    const bool played = w == 6 || w == 7 || w >= 10;
    EXPECT_EQ(P().Set(w).Count() > 0, played) << WaveformName(w);
    EXPECT_EQ(P().BaseCycle(w) != nullptr, played) << WaveformName(w);
  }
  // Set clamps its argument: below 0 gives waveform 0's set, above 40 gives waveform 40's.
  EXPECT_EQ(&P().Set(-5), &P().Set(0));
  EXPECT_EQ(&P().Set(99), &P().Set(40));
}

TEST_F(WaveformProviderTest, SetsAreTheSameInEveryRun) {
  TempDir empty;
  WaveformProvider again;
  again.SetUserWaveDirectory(empty.Path().string());
  // A different seed before generating must not change any set, so the generated noise may not
  // draw from the thread's current state.
  SeedRandom(4242);
  again.GenerateBaseTables();
  again.BuildWaveTableSets();
  for (int w : {10, 11, 12, 13, 25, 40}) {
    ASSERT_EQ(again.Set(w).Count(), P().Set(w).Count());
    EXPECT_EQ(std::memcmp(again.Set(w).TableAt(0).samples.get(), Table0(w), kN * sizeof(double)), 0)
        << WaveformName(w);
  }
}

TEST_F(WaveformProviderTest, ExportOfShapesAndEmptySets) {
  // Value 0 is the sine. Its export has 4096 comma-separated fields with ten decimals, starting at
  // phase 0 and reaching 1 at index 1024, a quarter cycle in.
  const std::vector<std::string> sine = SplitFields(P().WaveToText(0.0));
  ASSERT_EQ(sine.size(), 4096u);
  EXPECT_EQ(P().WaveToText(0.0).rfind("0.0000000000,", 0), 0u);
  EXPECT_EQ(std::count(sine.begin(), sine.end(), "0.0000000000"), 1 + 1) << "phase 0 and 0.5";
  EXPECT_EQ(sine[1024], "1.0000000000");

  // Pink noise, which has no base cycle, must export as all zeros.
  const std::vector<std::string> pink = SplitFields(P().WaveToText(ValueOf(9)));
  ASSERT_EQ(pink.size(), 4096u);
  EXPECT_TRUE(std::all_of(pink.begin(), pink.end(), [](const std::string& f) {
    return f == "0.0000000000";
  }));

  // The narrow pulses carry their offset: levels +1 and -1.
  const std::vector<std::string> quad = SplitFields(P().WaveToText(ValueOf(3)));
  EXPECT_EQ(quad[1000], "1.0000000000");
  EXPECT_EQ(quad[2000], "-1.0000000000");

  // Wave-Scape must export its first table field for field, exactly as Fixed10 prints each sample.
  const std::vector<std::string> scape = SplitFields(P().WaveToText(ValueOf(14)));
  ASSERT_EQ(scape.size(), 4096u);
  for (int k = 0; k < kN; ++k) {
    ASSERT_EQ(scape[k], Fixed10(Table0(14)[k])) << k;
  }
}

TEST_F(WaveformProviderTest, WhiteNoiseExportIsTheSameListingEveryTime) {
  // RandomState must still read 99 after the export, and a different seed must give the same text.
  // So the export cannot move or depend on the thread's generator.
  SeedRandom(99);
  const std::string text = P().WaveToText(ValueOf(8));
  EXPECT_EQ(RandomState(), 99u) << "the thread's generator was moved";
  SeedRandom(12345);
  EXPECT_EQ(P().WaveToText(ValueOf(8)), text) << "a second save would write another listing";
  const std::vector<std::string> fields = SplitFields(text);
  ASSERT_EQ(fields.size(), 4096u);
  // The generator's draws from the wave tables' seed.
  SeedRandom(1800);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(fields[k], Fixed10((DrawRandom() % 17000 - 8500) / 8500.0)) << k;
  }
}

TEST_F(WaveformProviderTest, OutOfRangeWaveformValuesAreClamped) {
  // Values clamp as in WaveformNumberFromValue: NaN and negative values give the sine, and
  // anything above 1 gives waveform 40.
  EXPECT_EQ(P().WaveToText(kNaN), P().WaveToText(0.0));
  EXPECT_EQ(P().WaveToText(-3.0), P().WaveToText(0.0));
  EXPECT_EQ(P().WaveToText(7.0), P().WaveToText(1.0));

  // Bitwise equality of the 105 points shows that clamped values produce exactly the same preview.
  double reference[105], out[105];
  P().RenderPreview(0.0, 0.1, reference);
  P().RenderPreview(kNaN, 0.1, out);
  EXPECT_EQ(std::memcmp(out, reference, sizeof out), 0);
  P().RenderPreview(1.0, 0.1, reference);
  P().RenderPreview(5.0, 0.1, out);
  EXPECT_EQ(std::memcmp(out, reference, sizeof out), 0);
}

TEST_F(WaveformProviderTest, PreviewOfATableWaveform) {
  double out[105];
  P().RenderPreview(ValueOf(6), 0.25, out);
  // u = k/105 + 0.25 wrapped; index = integer part of 4096 u.
  struct Point {
    int k;
    int index;
  };
  // Worked: k = 10 gives 10 / 105 + 0.25 = 0.3452, which times 4096 is 1414.1, so index 1414. k =
  // 80 gives 1.0119, wrapped to 0.0119, so index 48.
  for (const Point& pt : {Point{0, 1024}, Point{10, 1414}, Point{80, 48}, Point{104, 984}}) {
    EXPECT_EQ(out[pt.k], Table0(6)[pt.index]) << pt.k;
  }
  // A start phase just below zero wraps to 1.0 in floating point: it must read index 0.
  P().RenderPreview(ValueOf(6), -1e-18, out);
  EXPECT_EQ(out[0], Table0(6)[0]);
  // A NaN start phase must also read index 0.
  P().RenderPreview(ValueOf(6), kNaN, out);
  EXPECT_EQ(out[0], Table0(6)[0]);

  // A provider without user files reads the process's one shared set from its construction on.
  WaveformProvider fresh;
  EXPECT_EQ(&fresh.Set(6), &P().Set(6));
  double shared[105];
  P().RenderPreview(ValueOf(6), 0.25, out);
  fresh.RenderPreview(ValueOf(6), 0.25, shared);
  EXPECT_TRUE(std::equal(out, out + 105, shared));
}

TEST_F(WaveformProviderTest, PreviewOfShapesAndNoises) {
  double out[105];
  // Start phase value 0.25 arrives as -0.25 and starts the sawtooth at 0.75.
  P().RenderPreview(ValueOf(1), -0.25, out);
  // The sawtooth preview follows 2 * frac(u + 0.5) - 1: u = 0.75 gives frac 0.25 and so -0.5,
  // while u = 0 gives 0.
  EXPECT_NEAR(out[0], -0.5, 1e-12);
  P().RenderPreview(ValueOf(1), 0.0, out);
  EXPECT_NEAR(out[0], 0.0, 1e-12);
  EXPECT_NEAR(out[20], 2.0 * (20.0 / 105.0 + 0.5) - 1.0, 1e-12);
  // OctPulse must be high at u = 5 / 105 and low at u = 60 / 105.
  P().RenderPreview(ValueOf(4), 0.0, out);
  EXPECT_NEAR(out[5], 1.0, 1e-12);
  EXPECT_NEAR(out[60], -1.0, 1e-12);

  // White noise must stay within 1 and pink within 0.5, yet each must span more than half its
  // limit, so neither is flat.
  for (int w : {8, 9}) {
    const double limit = w == 8 ? 1.0 : 0.5;
    P().RenderPreview(ValueOf(w), 0.0, out);
    const auto [lo, hi] = std::minmax_element(out, out + 105);
    EXPECT_GE(*lo, -limit) << w;
    EXPECT_LE(*hi, limit) << w;
    EXPECT_GT(*hi - *lo, 0.5 * limit) << w;
  }
}

// A host may play and draw on one thread: a noise picture must leave that thread's generator,
// and so the voices' noise, as it found it.
TEST_F(WaveformProviderTest, NoisePreviewsLeaveTheThreadsNoiseAlone) {
  double out[105];
  for (int w : {8, 9}) {
    // Record the draw that follows seed 4321, reseed, draw the preview, then draw again; the two
    // draws must match.
    SeedRandom(4321);
    const int expected = DrawRandom();
    SeedRandom(4321);
    P().RenderPreview(ValueOf(w), 0.0, out);
    EXPECT_EQ(DrawRandom(), expected) << w;
  }
}

TEST(UserWaves, WithoutFilesTheBuiltInCyclesAreUsed) {
  // Reference values of the built-in user cycles, given to four decimals, hence the 0.00005
  // tolerance.
  struct Telling {
    int wave;
    int index;
    double value;  // four decimals
  };
  for (const Telling& t : {Telling{1, 0, 0.0}, Telling{1, 1, 0.0001}, Telling{1, 1024, 0.5506},
                           Telling{6, 0, 0.9999}, Telling{6, 1, 0.9986}}) {
    EXPECT_NEAR(BuiltIn(t.wave)[t.index], t.value, 0.00005) << t.wave << " [" << t.index << "]";
  }
  for (int n = 1; n <= 16; ++n) {
    const double peak = PeakOf(BuiltIn(n).data());
    EXPECT_GE(peak, 0.84) << n;
    EXPECT_LE(peak, 1.0) << n;
  }

  TempDir empty;
  WaveformProvider p;
  p.SetUserWaveDirectory(empty.Path().string());
  p.GenerateBaseTables();
  for (int n = 1; n <= 16; ++n) {
    const std::vector<double> builtIn = BuiltIn(n);
    // Waves 1 to 13 are scaled from their own peak to 0.998777, while 14 to 16 are expected
    // unchanged.
    const double scale = n <= 13 ? 0.998777 / PeakOf(builtIn.data()) : 1.0;
    const double* wave = UserCycle(p, n);
    for (int i = 0; i < kN; i += 111) {
      ASSERT_NEAR(wave[i], builtIn[i] * scale, 1e-12) << "user wave " << n << " [" << i << "]";
    }
  }
}

TEST(UserWaves, FilesFeedWavesOneToThirteen) {
  TempDir dir;
  // first has ten extra values of 100 after its 4096. PeakOf reads only 4096 values, so the
  // expected scale ignores that tail, and the provider's must too.
  std::vector<double> first(kN + 10), tenth(kN), other(kN, -0.75);
  for (int i = 0; i < kN + 10; ++i) first[i] = i < kN ? 0.25 * std::sin(0.01 * i) : 100.0;
  for (int i = 0; i < kN; ++i) tenth[i] = (i % 64) / 32.0 - 1.0;
  WriteDoubles(dir.File("user01.raw"), first);
  WriteDoubles(dir.File("user10.raw"), tenth);
  // No file names a wave above 10: these must never be read.
  for (const char* name : {"user11.raw", "user13.raw", "user14.raw"}) {
    WriteDoubles(dir.File(name), other);
  }

  WaveformProvider p;
  p.SetUserWaveDirectory(dir.Path().string());
  p.GenerateBaseTables();

  // A long file is cut at 4096 values, then scaled like every wave 1-13; "user10.raw" feeds 10
  // to 13 alike; 2 has no file and 14-16 are never read from one.
  const double firstScale = 0.998777 / PeakOf(first.data());
  const double tenthScale = 0.998777 / PeakOf(tenth.data());
  const std::vector<double> second = BuiltIn(2), fourteenth = BuiltIn(14);
  const double secondScale = 0.998777 / PeakOf(second.data());
  for (int i = 0; i < kN; i += 37) {
    ASSERT_NEAR(UserCycle(p, 1)[i], first[i] * firstScale, 1e-12) << i;
    for (int n = 10; n <= 13; ++n) {
      ASSERT_NEAR(UserCycle(p, n)[i], tenth[i] * tenthScale, 1e-12) << "wave " << n << " " << i;
    }
    ASSERT_NEAR(UserCycle(p, 2)[i], second[i] * secondScale, 1e-12) << i;
    ASSERT_EQ(UserCycle(p, 14)[i], fourteenth[i]) << i;
  }
}

TEST(UserWaves, WithoutFileTenWavesElevenToThirteenKeepTheirOwnCycles) {
  TempDir dir;
  WaveformProvider p;
  p.SetUserWaveDirectory(dir.Path().string());
  p.GenerateBaseTables();
  for (int n = 10; n <= 13; ++n) {
    const std::vector<double> builtIn = BuiltIn(n);
    const double scale = 0.998777 / PeakOf(builtIn.data());
    for (int i = 0; i < kN; i += 97) ASSERT_NEAR(UserCycle(p, n)[i], builtIn[i] * scale, 1e-12);
  }
}

TEST(UserWaves, ReadingOneFile) {
  TempDir dir;
  constexpr double kKept = 7.0;  // marks entries the file did not touch
  WaveformProvider p;
  std::vector<double> table(kN);
  auto untouched = [&] {
    return std::all_of(table.begin(), table.end(), [](double v) { return v == kKept; });
  };

  std::vector<double> full(kN);
  for (int i = 0; i < kN; ++i) full[i] = std::cos(0.003 * i) - 0.5;
  WriteDoubles(dir.File("full.raw"), full);
  std::fill(table.begin(), table.end(), kKept);
  ASSERT_TRUE(p.LoadUserWaveFile(dir.File("full.raw").c_str(), table.data()));
  EXPECT_EQ(table, full) << "exactly 32768 bytes are taken unchanged";

  // 0.5 is 0x3FE0000000000000; written byte by byte, lowest first, plus three stray bytes. One
  // sample fills the whole table: where the rounded position passes it, it wraps back onto it.
  WriteBytes(dir.File("one.raw"), {0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 1, 2, 3});
  std::fill(table.begin(), table.end(), kKept);
  ASSERT_TRUE(p.LoadUserWaveFile(dir.File("one.raw").c_str(), table.data()));
  EXPECT_TRUE(std::all_of(table.begin(), table.end(), [](double v) { return v == 0.5; }));

  // Samples a, b, c: p = 3i / 4096, the mean of the rounded and the truncated position; past
  // p = 2.5 the rounded position wraps to a, so the tail blends c into a.
  WriteDoubles(dir.File("three.raw"), {0.5, -0.25, 1.0});
  std::fill(table.begin(), table.end(), kKept);
  ASSERT_TRUE(p.LoadUserWaveFile(dir.File("three.raw").c_str(), table.data()));
  struct Stretched {
    int index;
    double value;
  };
  // Worked: index 683 gives p = 0.5002, truncated 0 and rounded 1, so (0.5 - 0.25) / 2 = 0.125.
  // Index 3414 gives p = 2.5005, whose rounded 3 wraps to a, so (1.0 + 0.5) / 2 = 0.75.
  for (const Stretched& s :
       {Stretched{0, 0.5}, Stretched{682, 0.5}, Stretched{683, 0.125}, Stretched{1365, 0.125},
        Stretched{1366, -0.25}, Stretched{2047, -0.25}, Stretched{2048, 0.375},
        Stretched{2730, 0.375}, Stretched{2731, 1.0}, Stretched{3413, 1.0},
        Stretched{3414, 0.75}, Stretched{4095, 0.75}}) {
    EXPECT_EQ(table[s.index], s.value) << s.index;
  }
  EXPECT_EQ(std::count(table.begin(), table.end(), kKept), 0) << "no built-in value is left";

  WriteBytes(dir.File("empty.raw"), {});
  std::fill(table.begin(), table.end(), kKept);
  // An empty file still counts as read.
  EXPECT_TRUE(p.LoadUserWaveFile(dir.File("empty.raw").c_str(), table.data()));
  EXPECT_TRUE(untouched()) << "an empty file has nothing to stretch";

  // Huge finite samples are averaged without overflowing to infinity.
  const double huge = std::numeric_limits<double>::max();
  WriteDoubles(dir.File("huge.raw"), {huge, huge});
  ASSERT_TRUE(p.LoadUserWaveFile(dir.File("huge.raw").c_str(), table.data()));
  // max + max overflows to infinity in double, so this holds only if the mean is formed without
  // that sum.
  EXPECT_TRUE(std::all_of(table.begin(), table.end(), [&](double v) { return v == huge; }));
}

TEST(UserWaves, SamplesThatAreNotFiniteBecomeZero) {
  TempDir dir;
  std::vector<double> full(kN, 0.5);
  full[5] = kNaN;
  full[4000] = kInf;
  full[4095] = -kInf;
  WriteDoubles(dir.File("full.raw"), full);
  WaveformProvider p;
  std::vector<double> table(kN, 7.0);
  ASSERT_TRUE(p.LoadUserWaveFile(dir.File("full.raw").c_str(), table.data()));
  // Only the non-finite samples at 5, 4000 and 4095 become 0; the rest pass through unchanged.
  for (int i = 0; i < kN; ++i) {
    ASSERT_EQ(table[i], (i == 5 || i == 4000 || i == 4095) ? 0.0 : 0.5) << i;
  }

  // In a short file the zero is stretched like any sample: {1, NaN} reads as {1, 0}.
  WriteDoubles(dir.File("short.raw"), {1.0, kNaN});
  ASSERT_TRUE(p.LoadUserWaveFile(dir.File("short.raw").c_str(), table.data()));
  // Index 1024 is p = 0.5, blending 1 and 0 to 0.5, and 2048 is p = 1, the zero. Index 3072 is p =
  // 1.5, whose rounded position wraps back to the 1, again giving 0.5.
  for (const auto& [index, value] : {std::pair{0, 1.0}, std::pair{1024, 0.5}, std::pair{2048, 0.0},
                                     std::pair{3072, 0.5}, std::pair{4095, 0.5}}) {
    EXPECT_EQ(table[index], value) << index;
  }

  // Through the whole load the wave stays finite and is scaled to its peak as usual.
  WriteDoubles(dir.File("user02.raw"), {0.1, 0.2, kInf, 0.3, kNaN, -0.4});
  // The folder is set only now, on the same provider, so GenerateBaseTables reads user02.raw for
  // wave 2.
  p.SetUserWaveDirectory(dir.Path().string());
  p.GenerateBaseTables();
  const double* wave = UserCycle(p, 2);
  EXPECT_TRUE(std::all_of(wave, wave + kN, [](double v) { return std::isfinite(v); }));
  EXPECT_NEAR(PeakOf(wave), 0.998777, 1e-12);
  // With inf and NaN zeroed, the peak is 0.4, so the first sample becomes 0.1 / 0.4 of the target
  // peak.
  EXPECT_EQ(wave[0], 0.1 / 0.4 * 0.998777);
}

TEST(UserWaves, UnreadablePathsAreRefusedAndChangeNothing) {
  TempDir dir;
  // A folder named like a file, a missing file, an empty path, and a null path or table pointer
  // must all return false and leave the table as it was.
  fs::create_directory(dir.Path() / "folder.raw");
  WriteDoubles(dir.File("good.raw"), {0.5});

  WaveformProvider p;
  std::vector<double> table(kN, 7.0);
  for (const std::string& path :
       {dir.File("folder.raw"), dir.File("missing.raw"), std::string()}) {
    EXPECT_FALSE(p.LoadUserWaveFile(path.c_str(), table.data())) << path;
    EXPECT_TRUE(std::all_of(table.begin(), table.end(), [](double v) { return v == 7.0; })) << path;
  }
  EXPECT_FALSE(p.LoadUserWaveFile(nullptr, table.data()));
  EXPECT_FALSE(p.LoadUserWaveFile(dir.File("good.raw").c_str(), nullptr));
}

TEST(UserWaves, EachProviderHasItsOwnWaves) {
  TempDir dir;
  WriteDoubles(dir.File("user03.raw"), {0.25, -0.5});
  WaveformProvider loaded;
  loaded.SetUserWaveDirectory(dir.Path().string());
  loaded.GenerateBaseTables();

  TempDir empty;
  WaveformProvider plain;
  plain.SetUserWaveDirectory(empty.Path().string());
  plain.GenerateBaseTables();
  const std::vector<double> builtIn = BuiltIn(3);
  const double scale = 0.998777 / PeakOf(builtIn.data());
  // loaded's wave 3 comes from its file, whose peak is 0.5, while plain keeps the built-in cycle,
  // so a file loaded by one provider does not reach another.
  EXPECT_EQ(UserCycle(loaded, 3)[0], 0.25 / 0.5 * 0.998777);
  for (int i = 0; i < kN; i += 53) ASSERT_NEAR(UserCycle(plain, 3)[i], builtIn[i] * scale, 1e-12);

  // The file's wave plays from a set of the loading provider's own; the others share theirs.
  loaded.BuildWaveTableSets();
  plain.BuildWaveTableSets();
  // Waveform 27 is User3 in the name table.
  constexpr int kUser3 = 27;
  ASSERT_GT(loaded.Set(kUser3).Count(), 0);
  EXPECT_NE(&loaded.Set(kUser3), &plain.Set(kUser3));
  EXPECT_NE(loaded.Set(kUser3).TableAt(0).samples[0], plain.Set(kUser3).TableAt(0).samples[0]);
  // User4 has no file in either folder, so both providers must return the same set object.
  EXPECT_EQ(&loaded.Set(kUser3 + 1), &plain.Set(kUser3 + 1));
}

TEST(UserWaves, DefaultFolderIsBesideTheLibraryNotTheCurrentDirectory) {
  // The library directory and the default user-wave folder must match the test binary's own
  // directory. The rest is skipped when a waves folder already sits there.
  const fs::path binaryDir = ExecutablePath().parent_path();
  EXPECT_EQ(PluginLibraryDirectory(), binaryDir.string());
  EXPECT_EQ(WaveformProvider::DefaultUserWaveDirectory(), (binaryDir / "waves").string());
  if (fs::exists(binaryDir / "waves")) GTEST_SKIP() << "a waves folder sits beside the tests";

  // Files in the current directory, under the plain and the backslash-joined name, are ignored.
  TempDir cwd;
  std::vector<double> loud(kN, 0.0);
  loud[7] = 1.0;
  WriteDoubles(cwd.File("user01.raw"), loud);
#ifndef _WIN32
  WriteDoubles(cwd.File("\\user01.raw"), loud);  // on Windows this name is the drive's root
#endif
  // The working directory is changed only around GenerateBaseTables and restored right after, so
  // later tests see the old one.
  const fs::path previous = fs::current_path();
  fs::current_path(cwd.Path());
  WaveformProvider p;
  p.GenerateBaseTables();
  fs::current_path(previous);

  const std::vector<double> builtIn = BuiltIn(1);
  const double scale = 0.998777 / PeakOf(builtIn.data());
  // Index 7 holds the planted 1.0, so matching the built-in cycle there shows that neither file in
  // the working directory was read.
  for (int i : {0, 7, 1024, 3000}) EXPECT_NEAR(UserCycle(p, 1)[i], builtIn[i] * scale, 1e-12);
}
