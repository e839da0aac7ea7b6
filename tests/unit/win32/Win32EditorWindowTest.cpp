// The Win32 editor window on a headless editor with one recording control: window messages
// become the editor's mouse calls with the right buttons, positions and movements, and the
// window shows the editor's surface. Needs a desktop: under wine an X display (ctest runs these
// as editor_win32, under a private Xvfb).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/Win32TestWindow.h"
#include "platform/iplug/IControl.h"
#include "platform/iplug/IGraphicsWin.h"
#include "platform/win32/Win32EditorWindow.h"
#include "tests/unit/iplug/RecordingPlug.h"

namespace {

// Writes down every mouse call it gets, in a compact form a test can compare as a whole.
class RecordingControl : public IControl {
 public:
  explicit RecordingControl(const IntRect& rect, IPlugBase* plug = nullptr, int paramIdx = -1)
      : IControl(plug, rect, paramIdx) {}
  std::vector<std::string> calls;

  void MousePressed(int x, int y, MouseState* m) override { Note("press", x, y, m); }
  void MouseReleased(int x, int y, MouseState* m) override { Note("release", x, y, m); }
  void MouseDoubleClicked(int x, int y, MouseState* m) override { Note("double", x, y, m); }
  void MouseDragged(int x, int y, int dx, int dy, MouseState* m) override {
    Note("drag", x, y, m);
    calls.back() += " by " + std::to_string(dx) + "," + std::to_string(dy);
  }
  void WheelTurned(int x, int y, MouseState* m, int notches) override {
    Note("wheel", x, y, m);
    calls.back() += " " + std::to_string(notches);
  }
  void TextEntered(const char* text) override { calls.push_back(std::string("text ") + text); }
  bool Paint(IGraphics* g) override {
    g->PaintFilledRect(ArgbColor{255, 200, 40, 10}, GetRect());
    return true;
  }

 private:
  void Note(const char* what, int x, int y, const MouseState* m) {
    calls.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) + (m->Left ? " L" : "") +
                    (m->Right ? " R" : ""));
  }
};

class Win32EditorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.Open(320, 200));
    control = new RecordingControl(IntRect{20, 20, 220, 120});
    editor.AddControl(control);
    ASSERT_TRUE(editor.OpenWindow(parent.ParentHandle()));
    editor.RedrawNow();
    parent.Sync();
  }
  harness::Win32TestWindow parent;
  RecordingPlug plug;
  IGraphicsWin editor{&plug, 320, 200};
  RecordingControl* control = nullptr;
};

}  // namespace

TEST_F(Win32EditorWindowTest, MessagesBecomeTheEditorsMouseCalls) {
  const struct {
    const char* gesture;
    void (*act)(const harness::Win32TestWindow&);
    std::vector<std::string> calls;
  } cases[] = {
      {"left click", [](const harness::Win32TestWindow& w) { w.Click(50, 60); }, {"press 50,60 L", "release 50,60"}},
      {"right click",
       [](const harness::Win32TestWindow& w) { w.Click(70, 40, harness::Win32TestWindow::Button::Right); },
       {"press 70,40 R", "release 70,40"}},
      {"double click", [](const harness::Win32TestWindow& w) { w.Click(30, 30, {}, true); },
       {"press 30,30 L", "release 30,30", "double 30,30 L", "release 30,30"}},
      // Captured: the drag goes on outside the control and the window, and ends there.
      {"drag out of the window", [](const harness::Win32TestWindow& w) { w.Drag(100, 100, 100, 300, 2); },
       {"press 100,100 L", "drag 100,200 L by 0,100", "drag 100,300 L by 0,100", "release 100,300"}},
      {"wheel", [](const harness::Win32TestWindow& w) { w.Wheel(60, 60, -2); }, {"wheel 60,60 -2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gesture);
    control->calls.clear();
    c.act(parent);
    EXPECT_EQ(control->calls, c.calls);
  }
}

// A drag the window loses ends there: the control is released where the pointer was and its
// edit ends once, and the release that may still come reaches nobody.
TEST_F(Win32EditorWindowTest, ADragTheWindowLosesEndsItsEditOnce) {
  auto* bound = new RecordingControl(IntRect{230, 20, 310, 120}, &plug, 0);
  editor.AddControl(bound);
  const struct {
    const char* what;
    void (*cut)(harness::Win32TestWindow&);
    bool windowGone;
  } cases[] = {
      {"the host's window takes the capture", [](harness::Win32TestWindow& w) { w.TakeCapture(); }, false},
      {"a modal window cancels the mode", [](harness::Win32TestWindow& w) { w.PostToChild(WM_CANCELMODE, 0); },
       false},
      {"the host destroys its window", [](harness::Win32TestWindow& w) { w.Destroy(); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    harness::Win32TestWindow host;
    ASSERT_TRUE(host.Open(320, 200));
    ASSERT_TRUE(editor.OpenWindow(host.ParentHandle()));
    bound->calls.clear();
    plug.calls.clear();
    ASSERT_TRUE(host.Hold(250, 60, 250, 80, 1));
    c.cut(host);
    const std::vector<std::string> released{"press 250,60 L", "drag 250,80 L by 0,20", "release 250,80"};
    EXPECT_EQ(bound->calls, released);
    const std::vector<HostCall> edit{{'b', 0, 0.0}, {'e', 0, 0.0}};
    EXPECT_EQ(plug.calls, edit);
    if (!c.windowGone) {
      host.PostToChild(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(260, 90));
      host.PostToChild(WM_LBUTTONUP, 0, MAKELPARAM(260, 90));
    }
    editor.CloseWindow();
    EXPECT_EQ(bound->calls, released);
    EXPECT_EQ(plug.calls, edit);
  }
}

TEST_F(Win32EditorWindowTest, ShowsTheSurfaceAndGoesWithItsParent) {
  const std::vector<uint32_t> pixels = parent.Capture(0, 0, 320, 200);
  ASSERT_EQ(pixels.size(), 320u * 200u);
  EXPECT_EQ(pixels[30 * 320 + 30], 0xC8280Au);  // inside the control
  EXPECT_EQ(pixels[150 * 320 + 300], 0u);       // the editor's black outside it

  // The host destroys its window before closing the editor: nothing of the window is touched
  // again, and closing frees what is left.
  parent.Destroy();
  editor.Idle();
  editor.CloseWindow();
  EXPECT_FALSE(editor.WindowIsOpen());
}

TEST_F(Win32EditorWindowTest, AnEntryFieldTakesTheKeyboardThenGivesItBack) {
  // No popup open: keys are the host's (the key-down and the character the loop makes of it).
  parent.FocusParent();
  parent.PostToChild(WM_KEYDOWN, 'A');
  EXPECT_EQ(parent.KeysReceived(), 2);

  editor.ShowTextEntry(control, nullptr, IntRect{20, 20, 220, 50}, "ab");
  editor.Idle();
  EXPECT_TRUE(parent.ChildHasFocus());
  // Editing keys from key-down, characters from WM_CHAR; a character beyond the first plane in
  // two halves; the host hears none of it.
  parent.PostToChild(WM_KEYDOWN, VK_BACK);
  for (const wchar_t unit : {L'x', L'\u00e4', wchar_t(0xD83C), wchar_t(0xDFB5)}) parent.PostToChild(WM_CHAR, unit);
  parent.PostToChild(WM_KEYDOWN, 'Q');  // its character is typed too
  EXPECT_EQ(parent.KeysReceived(), 2);
  control->calls.clear();
  parent.PostToChild(WM_KEYDOWN, VK_RETURN);
  EXPECT_EQ(control->calls, std::vector<std::string>{"text ax\xC3\xA4\xF0\x9F\x8E\xB5q"});

  editor.Idle();
  EXPECT_TRUE(parent.ParentHasFocus());
  parent.PostToChild(WM_KEYDOWN, 'A');
  EXPECT_EQ(parent.KeysReceived(), 4);
}
