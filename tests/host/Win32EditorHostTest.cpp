// The editor through the DLL in a Win32 child window of a host's window, driven as a Windows
// host drives it: its own message loop, idle calls, clicks. Needs a desktop: under wine an X
// display (ctest runs these as editor_win32, under a private Xvfb). The synth page is held
// against the Linux editor's picture when KV_LINUX_EDITOR_SHOT names one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "harness/VstHost.h"
#include "harness/Win32TestWindow.h"
#include "platform/draw/PngCodec.h"
#include "tests/support/Waiting.h"

using harness::VstHost;
using harness::Win32TestWindow;

namespace {

constexpr int kWidth = 1220;
constexpr int kHeight = 835;
constexpr int kScopeTabX = 567 + 42;
constexpr int kScopeTabY = 793 + 20;

// A Windows host's user-interface loop until done says so (false when it never does): messages
// always, idle calls if it makes them.
template <typename Done>
bool RunUntil(VstHost& host, const Win32TestWindow& window, bool idleCalls, Done&& done) {
  return test_support::WaitUntil(done, [&] {
    window.Sync();
    if (idleCalls) host.EditorIdle();
  });
}

int DifferentPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int changed = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) changed += a[i] != b[i];
  return changed;
}

// The window's picture once done says it is the one awaited; empty when it never is.
template <typename Done>
std::vector<uint32_t> PictureWhen(VstHost& host, const Win32TestWindow& window, bool idleCalls, Done&& done) {
  std::vector<uint32_t> picture;
  const bool seen = RunUntil(host, window, idleCalls, [&] {
    picture = window.Capture(0, 0, kWidth, kHeight);
    return done(picture);
  });
  return seen ? picture : std::vector<uint32_t>{};
}

// The synth page is shown: its controls' background lights most of the middle.
bool ShowsTheSynthPage(const std::vector<uint32_t>& picture) {
  if (picture.size() != std::size_t{kWidth} * kHeight) return false;
  int lit = 0;
  for (int y = 100; y < 400; ++y)
    for (int x = 100; x < 600; ++x) lit += picture[static_cast<std::size_t>(y) * kWidth + x] != 0;
  return lit > 100000;
}

class Win32EditorHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.Open(kWidth, kHeight));
    ASSERT_TRUE(host.Load(KV_PLUGIN_PATH)) << host.LastError();
    host.Start(44100.0, 512);
  }
  Win32TestWindow parent;
  VstHost host;
};

}  // namespace

TEST_F(Win32EditorHostTest, ScopeTabClickChangesThePageAndTheSynthPageLooksAsOnLinux) {
  ASSERT_TRUE(host.EditorOpen(parent.ParentHandle()));
  ASSERT_EQ(parent.ChildCount(), 1);
  const std::vector<uint32_t> synth = PictureWhen(host, parent, true, ShowsTheSynthPage);
  ASSERT_EQ(synth.size(), std::size_t{kWidth} * kHeight) << "the window never showed the editor";

  if (const char* reference = std::getenv("KV_LINUX_EDITOR_SHOT")) {
    const LiceBitmap linux = PngCodec::DecodeFile(reference);
    ASSERT_EQ(linux.Width(), kWidth) << reference;
    ASSERT_EQ(linux.Height(), kHeight);
    // The same surface drawn by the same code: only a channel step of rounding may differ.
    int off = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t a = synth[static_cast<std::size_t>(y) * kWidth + x], b = linux.Row(y)[x];
        for (int shift : {0, 8, 16})
          if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2) {
            ++off;
            break;
          }
      }
    EXPECT_LE(off, kWidth * kHeight / 1000) << "pixels unlike the Linux editor's";
  }

  ASSERT_TRUE(parent.Click(kScopeTabX, kScopeTabY));
  const auto switched = [&](const std::vector<uint32_t>& picture) { return DifferentPixels(synth, picture) > 10000; };
  const std::vector<uint32_t> scope = PictureWhen(host, parent, true, switched);
  ASSERT_FALSE(scope.empty()) << "the page switch did not reach the window";

  // Closed, the child window is gone; reopened, the scope page is still shown.
  host.EditorClose();
  parent.Sync();
  EXPECT_EQ(parent.ChildCount(), 0);
  ASSERT_TRUE(host.EditorOpen(parent.ParentHandle()));
  const auto asBefore = [&](const std::vector<uint32_t>& picture) {
    return picture.size() == scope.size() && DifferentPixels(picture, scope) == 0;
  };
  EXPECT_FALSE(PictureWhen(host, parent, true, asBefore).empty()) << "the reopened window shows another page";
  host.EditorClose();
}

// Windows hosts need not make idle calls: the window's own timer keeps it current.
TEST_F(Win32EditorHostTest, TheWindowsTimerRedrawsWithoutIdleCalls) {
  ASSERT_TRUE(host.EditorOpen(parent.ParentHandle()));
  const std::vector<uint32_t> synth = PictureWhen(host, parent, false, ShowsTheSynthPage);
  ASSERT_FALSE(synth.empty()) << "the window never showed the editor";
  ASSERT_TRUE(parent.Click(kScopeTabX, kScopeTabY));
  const auto switched = [&](const std::vector<uint32_t>& picture) { return DifferentPixels(synth, picture) > 10000; };
  EXPECT_FALSE(PictureWhen(host, parent, false, switched).empty()) << "the page switch did not reach the window";
  host.EditorClose();
}

TEST_F(Win32EditorHostTest, BadParentsFailAndAGoneParentIsSurvived) {
  EXPECT_FALSE(host.EditorOpen(nullptr));
  EXPECT_FALSE(host.EditorOpen(reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x7ffffff))));
  host.EditorIdle();
  host.EditorClose();

  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(host.EditorOpen(parent.ParentHandle())) << "open " << i;
    host.EditorIdle();
    host.EditorClose();
  }
  EXPECT_EQ(parent.ChildCount(), 0);
  // The host destroys its window first, then goes on idling and closes the editor.
  ASSERT_TRUE(host.EditorOpen(parent.ParentHandle()));
  parent.Sync();
  host.EditorIdle();
  parent.Destroy();
  host.EditorIdle();
  host.EditorClose();
  // And a plug-in closed with its editor open takes the window with it.
  ASSERT_TRUE(parent.Open(kWidth, kHeight));
  ASSERT_TRUE(host.EditorOpen(parent.ParentHandle()));
  host.EditorIdle();
  host.Close();
  parent.Sync();
  EXPECT_EQ(parent.ChildCount(), 0);
}
