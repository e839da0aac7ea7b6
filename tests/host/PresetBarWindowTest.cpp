// The preset bar in a real X window inside a host's window: picking a preset from its popup,
// renaming it by typing, and saving and loading program files through the desktop's file
// dialog (a stand-in chooser program that answers what the test says). Needs an X display: ctest
// runs these under a private Xvfb (tests/with-xvfb.sh); without one they are skipped.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "harness/VstHost.h"
#include "harness/X11TestWindow.h"
#include "tests/unit/iplug/FakeChoosers.h"

using harness::VstHost;
using harness::X11TestWindow;

namespace {

constexpr int kWidth = 1220;
constexpr int kHeight = 835;
// Centres of the preset bar's buttons.
constexpr int kLoadX = 916 + 24, kSaveX = 964 + 24, kBarY = 551 + 10;

class PresetBarWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!parent.Open(kWidth, kHeight)) GTEST_SKIP() << "no X display";
    ASSERT_TRUE(host.Load(KV_PLUGIN_PATH)) << host.LastError();
    host.Start(44100.0, 512);
    ASSERT_TRUE(host.EditorOpen(parent.ParentHandle()));
    Idle(100);
  }
  void TearDown() override {
    if (host.IsLoaded()) host.EditorClose();
  }
  // Idle calls for a while, as a host's user-interface loop makes them.
  void Idle(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
      host.EditorIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Idle calls until done says so, for at most five seconds.
  bool IdleUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      host.EditorIdle();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  std::vector<float> HostValues() {
    std::vector<float> v;
    for (int i = 0; i < host.NumParams(); ++i) v.push_back(host.GetParameter(i));
    return v;
  }

  X11TestWindow parent;
  VstHost host;
};

}  // namespace

TEST_F(PresetBarWindowTest, SaveAndLoadThroughTheDesktopsFileDialog) {
  FakeChoosers fakes;
  fakes.Install("zenity");
  TempFolder folder;
  const std::string programFile = folder / "Bounce.fxp";
  const std::string presetText = folder / "bounce.qh";

  host.SetProgram(40);
  const std::vector<std::uint8_t> sound = host.GetChunk(true);
  const std::vector<float> values = HostValues();

  // Save: the dialog runs while the host keeps calling and the editor keeps painting.
  ASSERT_TRUE(parent.Click(kSaveX, kBarY));
  Idle(100);
  ASSERT_TRUE(fakes.Answer("zenity", programFile, 0)) << "the dialog was never opened";
  ASSERT_TRUE(IdleUntil([&] { return std::filesystem::exists(programFile); }));
  EXPECT_EQ(fakes.ArgumentsSeen("zenity")[3], "--save");
  const std::string file = TempFolder::Read(programFile);
  ASSERT_EQ(file.size(), 5448u);
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 60, file.end()), sound);

  ASSERT_TRUE(parent.Click(kSaveX, kBarY));
  Idle(50);
  ASSERT_TRUE(fakes.Answer("zenity", presetText, 0)) << "the dialog was never opened";
  ASSERT_TRUE(IdleUntil([&] { return std::filesystem::exists(presetText); }));

  // Load the program file into program 0: the host sees the sound and the name.
  host.SetProgram(0);
  ASSERT_NE(HostValues(), values);
  ASSERT_TRUE(parent.Click(kLoadX, kBarY));
  Idle(50);
  ASSERT_TRUE(fakes.Answer("zenity", programFile, 0)) << "the dialog was never opened";
  ASSERT_TRUE(IdleUntil([&] { return HostValues() == values; }));
  EXPECT_EQ(host.GetProgram(), 0);
  EXPECT_EQ(host.ProgramName().text, "Bounce Kick 2");
  EXPECT_EQ(host.GetChunk(true), sound);

  // The preset text into program 1, then a cancelled dialog, which changes nothing.
  host.SetProgram(1);
  ASSERT_TRUE(parent.Click(kLoadX, kBarY));
  Idle(50);
  ASSERT_TRUE(fakes.Answer("zenity", presetText, 0)) << "the dialog was never opened";
  ASSERT_TRUE(IdleUntil([&] { return host.ProgramName().text == "Bounce Kick 2"; }));
  Idle(50);
  const std::vector<float> loaded = HostValues();
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(loaded[i], values[i], 1e-5) << i;
  ASSERT_TRUE(parent.Click(kLoadX, kBarY));
  Idle(50);
  ASSERT_TRUE(fakes.Answer("zenity", "", 1)) << "the dialog was never opened";
  Idle(100);
  EXPECT_EQ(HostValues(), loaded);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Bounce.fxp", "bounce.qh"}));
}
