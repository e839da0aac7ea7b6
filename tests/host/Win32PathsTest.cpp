// Windows paths through the DLL: a library in a folder whose name the local code page cannot
// hold loads, finds its folder and reads the user waves beside it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/ParameterIds.h"
#include "harness/NoteList.h"
#include "harness/VstHost.h"
#include "platform/Utf8Path.h"

namespace fs = std::filesystem;
using harness::VstHost;
using ParameterIndex::OscillatorParameter;
using ParameterIndex::OscillatorRow;

namespace {

// Oscillator 1 on, playing user wave 1 (waveform 25 of 0..40).
std::vector<double> RenderUserWaveOne(const std::string& library) {
  // Returns the first channel of 13230 samples (0.3 s at 44100 Hz), or empty when loading or
  // rendering fails; a failed load is a non-fatal failure, so the caller's size checks still end
  // the test.
  VstHost host;
  if (!host.Load(library)) {
    ADD_FAILURE() << host.LastError();
    return {};
  }
  host.Start(44100.0, 512);
  host.SetParameter(OscillatorParameter(0, OscillatorRow::kOnOff), 1.0f);
  // The parameter is normalized: 25 / 40 = 0.625 picks waveform 25.
  host.SetParameter(OscillatorParameter(0, OscillatorRow::kWaveform), 25.0f / 40.0f);
  host.Schedule(harness::ParseNoteList("0:48:120:0.2", 44100.0).events);
  std::vector<std::vector<double>> out;
  EXPECT_TRUE(host.Render(13230, harness::Precision::Float64, out)) << host.LastError();
  return out.empty() ? std::vector<double>{} : out[0];
}

}  // namespace

TEST(Win32Paths, UserWavesComeFromTheDllsFolderWhateverItsName) {
  const fs::path built = PathFromUtf8(KV_PLUGIN_PATH);
  // Waves beside the built DLL would feed the plain render too, so the two renders could no longer
  // differ.
  if (fs::exists(built.parent_path() / "waves")) GTEST_SKIP() << "a waves folder sits beside the built DLL";
  // The clock count keeps each run's folder apart from earlier ones.
  const fs::path folder =
      fs::temp_directory_path() /
      (fs::path(u8"KromVelto Wellen \u00c4 \u6ce2 ") += std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  ASSERT_TRUE(fs::create_directories(folder / "waves"));
  fs::copy_file(built, folder / "KromVelto.dll");
  {
    // A square cycle, little-endian doubles.
    std::ofstream wave(folder / "waves" / "user01.raw", std::ios::binary);
    // 4096 samples: 0.9 for the first half, -0.9 for the rest, each written low byte first
    // whatever the machine's byte order.
    for (int i = 0; i < 4096; ++i) {
      const double v = i < 2048 ? 0.9 : -0.9;
      std::uint64_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      for (int b = 0; b < 8; ++b) wave.put(static_cast<char>(bits >> (8 * b)));
    }
  }

  const std::vector<double> plain = RenderUserWaveOne(KV_PLUGIN_PATH);
  const std::vector<double> moved = RenderUserWaveOne(Utf8FromPath(folder / "KromVelto.dll"));
  // Cleaned up before any assertion, so a failing one cannot leave the folder behind; a failed
  // removal is ignored.
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  ASSERT_EQ(plain.size(), moved.size());
  ASSERT_FALSE(plain.empty());
  double difference = 0.0;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    ASSERT_TRUE(std::isfinite(moved[i]));
    difference = std::max(difference, std::fabs(plain[i] - moved[i]));
  }
  // The plain DLL has no user wave to read, so a largest gap above 0.05 shows the moved DLL found
  // its own.
  EXPECT_GT(difference, 0.05) << "the user wave beside the moved DLL was not played";
}
