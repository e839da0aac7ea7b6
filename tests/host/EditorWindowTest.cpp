// The editor in a real X window inside a host's window, driven through the harness as a host
// drives it. Needs an X display: ctest runs these under a private Xvfb (tests/with-xvfb.sh);
// without a display they are skipped.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "harness/VstHost.h"
#include "harness/X11TestWindow.h"

#include <X11/Xlib.h>

using harness::VstHost;
using harness::X11TestWindow;

namespace {

constexpr int kWidth = 1220;
constexpr int kHeight = 835;

// Idle calls for a while, as a host's user-interface loop makes them.
void IdleFor(VstHost& host, int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    host.EditorIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ExpectEditorRect(VstHost& host) {
  const auto rect = host.EditorRect();
  ASSERT_TRUE(rect.has_value());
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  EXPECT_EQ(rect->bottom, kHeight);
  EXPECT_EQ(rect->right, kWidth);
}

class EditorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!parent.Open(kWidth, kHeight)) GTEST_SKIP() << "no X display";
    ASSERT_TRUE(host.Load(KV_PLUGIN_PATH)) << host.LastError();
    host.Start(44100.0, 512);
  }
  X11TestWindow parent;
  VstHost host;
};

}  // namespace

TEST_F(EditorWindowTest, PageButtonClickRepaintsTheWindowAndReopeningKeepsThePage) {
  ExpectEditorRect(host);
  ASSERT_TRUE(host.EditorOpen(parent.ParentHandle()));
  ExpectEditorRect(host);
  ASSERT_EQ(parent.ChildCount(), 1);
  IdleFor(host, 120);
  parent.Sync();

  // The synth page: the controls background covers the middle of the window.
  const std::vector<uint32_t> synth = parent.Capture(100, 100, 500, 300);
  ASSERT_EQ(synth.size(), 500u * 300u);
  int lit = 0;
  for (uint32_t p : synth) lit += p != 0;
  EXPECT_GT(lit, 100000) << "the window shows nothing";

  // The scope page button sits at (567, 793); its visible part is 85 x 42.
  ASSERT_TRUE(parent.Click(567 + 42, 793 + 20));
  IdleFor(host, 150);
  parent.Sync();
  const std::vector<uint32_t> scope = parent.Capture(100, 100, 500, 300);
  int changed = 0;
  for (std::size_t i = 0; i < synth.size(); ++i) changed += synth[i] != scope[i];
  EXPECT_GT(changed, 10000) << "the page switch did not reach the window";

  // Closed, the child window is gone; reopened, the scope page is still shown.
  host.EditorClose();
  parent.Sync();
  EXPECT_EQ(parent.ChildCount(), 0);
  ASSERT_TRUE(host.EditorOpen(parent.ParentHandle()));
  IdleFor(host, 120);
  parent.Sync();
  EXPECT_EQ(parent.Capture(100, 100, 500, 300), scope);
  host.EditorClose();
  ExpectEditorRect(host);
}

TEST_F(EditorWindowTest, OpenInANonWindowFails) {
  EXPECT_FALSE(host.EditorOpen(nullptr));
  EXPECT_FALSE(host.EditorOpen(reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x7ffffff))));
  host.EditorIdle();
  host.EditorClose();
}

// Run under valgrind as well (ctest editor_lifecycle_valgrind): nothing may leak or crash.
TEST_F(EditorWindowTest, LifecycleOpenCloseHundredTimesThenCloseThePluginWithTheEditorOpen) {
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(host.EditorOpen(parent.ParentHandle())) << "open " << i;
    host.EditorIdle();
    host.EditorClose();
  }
  parent.Sync();
  EXPECT_EQ(parent.ChildCount(), 0);
  ASSERT_TRUE(host.EditorOpen(parent.ParentHandle()));
  host.EditorIdle();
  parent.Sync();
  EXPECT_EQ(parent.ChildCount(), 1);
  // The host closes the plug-in without closing the editor first.
  host.Close();
  parent.Sync();
  EXPECT_EQ(parent.ChildCount(), 0);
  host.Unload();
}

namespace {

int g_HostXErrors = 0;
int CountHostXError(Display*, XErrorEvent*) {
  ++g_HostXErrors;
  return 0;
}

}  // namespace

// A host may destroy its window before it closes the editor. Xlib's default error handler would
// end the host's process; the editor notices that its window is gone and leaves it alone, and
// no error handler of ours stays installed.
TEST_F(EditorWindowTest, TheHostDestroyingItsWindowBeforeClosingTheEditorLeavesTheHostRunning) {
  struct Case {
    bool idleBetween;  // an idle call between the destruction and the close
    bool paintAfter;   // the editor has something to paint when it notices
  };
  const Case cases[] = {{true, false}, {false, false}, {true, true}};
  for (const Case& c : cases) {
    X11TestWindow doomed;
    ASSERT_TRUE(doomed.Open(kWidth, kHeight));
    const XErrorHandler hostHandler = &CountHostXError;
    XSetErrorHandler(hostHandler);
    g_HostXErrors = 0;
    ASSERT_TRUE(host.EditorOpen(doomed.ParentHandle()));
    IdleFor(host, 60);
    doomed.Destroy();
    if (c.paintAfter) host.SetParameter(138, 0.2f);  // a control to redraw
    if (c.idleBetween) IdleFor(host, 60);
    host.EditorClose();
    host.EditorIdle();
    EXPECT_EQ(g_HostXErrors, 0) << c.idleBetween << c.paintAfter;
    EXPECT_EQ(XSetErrorHandler(nullptr), hostHandler) << "an X error handler of ours stayed installed";
  }
  // Still alive, and the editor opens again in a window that exists.
  ASSERT_TRUE(host.EditorOpen(parent.ParentHandle()));
  IdleFor(host, 60);
  parent.Sync();
  EXPECT_EQ(parent.ChildCount(), 1);
  host.EditorClose();
}
