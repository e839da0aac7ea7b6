// The editor in a real X window inside a host's window, driven through the harness as a host
// drives it: page switching, the window's life cycle, and on the synth page every knob, fader
// and switch bound to a parameter, dragged or clicked where it shows, editing its parameter as
// the host sees it (begin, automation, end), and host changes moving controls and captions.
// Where the controls sit is read from an instance built in this process; the window belongs to
// the loaded library. Needs an X display: ctest runs these under a private Xvfb
// (tests/with-xvfb.sh); without a display they are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "base/ParameterIds.h"
#include "core/KromVelto.h"
#include "harness/VstHost.h"
#include "harness/X11TestWindow.h"
#include "platform/iplug/ICaptionControl.h"
#include "platform/iplug/IFaderControl.h"
#include "platform/iplug/IGraphicsWin.h"
#include "platform/iplug/IKnobMultiControl.h"
#include "platform/iplug/ISwitchControl.h"
#include "tests/host/HostRig.h"
#include "tests/support/Waiting.h"

#include <X11/Xlib.h>

using harness::EditCall;
using harness::VstHost;
using harness::X11TestWindow;
using host_test::LoadInstrument;
using ParameterIndex::OscillatorParameter;
using Row = ParameterIndex::OscillatorRow;
namespace P = ParameterIndex;

namespace {

constexpr int kWidth = 1220;
constexpr int kHeight = 835;

// Idle calls, as a host's user-interface loop makes them, until done says so; false when it
// never does.
template <typename Done>
bool IdleUntil(VstHost& host, Done&& done) {
  return test_support::WaitUntil(done, [&] { host.EditorIdle(); });
}

// Idle calls across more than one frame of the editor's timer (25 a second), so that one of them
// redraws. A time the editor's timer needs, not a wait for something to arrive.
void IdleThroughAFrame(VstHost& host) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
  while (std::chrono::steady_clock::now() < end) {
    host.EditorIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  host.EditorIdle();
}

void ExpectEditorRect(VstHost& host) {
  const auto rect = host.EditorRect();
  ASSERT_TRUE(rect.has_value());
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  EXPECT_EQ(rect->bottom, kHeight);
  EXPECT_EQ(rect->right, kWidth);
}

// A synced LFO greys its rate knob.
constexpr int kLfoSync[] = {OscillatorParameter(0, Row::kLfoTempoSync),
                            OscillatorParameter(1, Row::kLfoTempoSync),
                            OscillatorParameter(2, Row::kLfoTempoSync)};

enum class Kind { Knob, Fader, Switch };

struct Target {
  int index;  // in the editor's list
  int param;
  Kind kind;
  IntRect rect;
  int x, y;  // a point where this control is the topmost one that takes the mouse
};

// Every bound knob, fader and switch of the synth page, and every bound caption.
struct Layout {
  std::vector<Target> targets;
  std::vector<Target> captions;

  Layout() {
    KromVelto plug(nullptr);
    IGraphicsWin& g = *plug.Graphics();
    for (int index : plug.EditorSide().SynthPageControls) {
      IControl* c = g.GetControl(index);
      if (c->ParamIdx() < 0) continue;
      if (dynamic_cast<ICaptionControl*>(c)) {
        captions.push_back({index, c->ParamIdx(), Kind::Switch, c->GetRect(), 0, 0});
        continue;
      }
      Kind kind;
      if (dynamic_cast<IKnobMultiControl*>(c))
        kind = Kind::Knob;
      else if (dynamic_cast<IFaderControl*>(c))
        kind = Kind::Fader;
      else if (dynamic_cast<ISwitchControl*>(c))
        kind = Kind::Switch;
      else
        continue;
      const IntRect r = c->GetRect();
      Target t{index, c->ParamIdx(), kind, r, -1, -1};
      // Nearest the centre first.
      for (int ring = 0; ring < r.Width() && t.x < 0; ++ring)
        for (int y = r.Top; y < r.Bottom && t.x < 0; ++y)
          for (int x : {(r.Left + r.Right) / 2 - ring, (r.Left + r.Right) / 2 + ring})
            if (t.x < 0 && r.Contains(x, y) && g.ControlIndexAt(x, y) == index) {
              t.x = x;
              t.y = y;
            }
      targets.push_back(t);
    }
  }
};

// Idle calls until the edit of a parameter has ended.
std::vector<EditCall> EditOf(VstHost& host, int param) {
  std::vector<EditCall> mine;
  IdleUntil(host, [&] {
    mine.clear();
    for (const EditCall& call : host.EditLog())
      if (call.index == param) mine.push_back(call);
    return !mine.empty() && mine.back().kind == EditCall::Kind::EndEdit;
  });
  return mine;
}

int Changed(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after, const IntRect& r) {
  int changed = 0;
  for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, kHeight); ++y)
    for (int x = std::max(r.Left, 0); x < std::min(r.Right, kWidth); ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
      changed += before[i] != after[i];
    }
  return changed;
}

class EditorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!parent.Open(kWidth, kHeight)) GTEST_SKIP() << "no X display";
    ASSERT_TRUE(LoadInstrument(host));
    host.Start(44100.0, 512);
  }
  // The editor open on the synth page, with unsynced LFOs, so their rate knobs take the mouse.
  void OpenUnsynced() {
    for (int p : kLfoSync) host.SetParameter(p, 0.0f);
    ASSERT_TRUE(host.EditorOpen(parent.ParentHandle()));
    // The first idle call shows the whole editor.
    host.EditorIdle();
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
  host.EditorIdle();  // shows the whole editor
  parent.Sync();

  // The synth page: the controls background covers the middle of the window.
  const std::vector<uint32_t> synth = parent.Capture(100, 100, 500, 300);
  ASSERT_EQ(synth.size(), 500u * 300u);
  int lit = 0;
  for (uint32_t p : synth) lit += p != 0;
  EXPECT_GT(lit, 100000) << "the window shows nothing";

  // The scope page button sits at (567, 793); its visible part is 85 x 42.
  ASSERT_TRUE(parent.Click(567 + 42, 793 + 20));
  std::vector<uint32_t> scope;
  const bool switched = IdleUntil(host, [&] {
    scope = parent.Capture(100, 100, 500, 300);
    int changed = 0;
    for (std::size_t i = 0; i < synth.size(); ++i) changed += synth[i] != scope[i];
    return changed > 10000;
  });
  ASSERT_TRUE(switched) << "the page switch did not reach the window";

  // Closed, the child window is gone; reopened, the scope page is still shown.
  host.EditorClose();
  parent.Sync();
  EXPECT_EQ(parent.ChildCount(), 0);
  ASSERT_TRUE(host.EditorOpen(parent.ParentHandle()));
  host.EditorIdle();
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

TEST_F(EditorWindowTest, EveryKnobFaderAndSwitchEditsItsParameterAsTheHostSeesIt) {
  const Layout layout;
  OpenUnsynced();
  ASSERT_EQ(layout.targets.size(), 118u);  // one per parameter that has a control
  for (const Target& t : layout.targets) {
    SCOPED_TRACE(testing::Message() << "control " << t.index << ", parameter " << t.param);
    ASSERT_GE(t.x, 0) << "nowhere to press it";
    // An earlier drag may have synced an LFO, which greys its rate knob.
    for (int p : kLfoSync)
      if (p != t.param) host.SetParameter(p, 0.0f);
    const float before = host.GetParameter(t.param);
    host.ClearEditLog();
    // Knobs turn up or down as they can, faders slide, switches take a click.
    const int away = before > 0.5f ? -1 : 1;
    switch (t.kind) {
      case Kind::Knob:
        parent.Drag(t.x, t.y, 0, -24 * away);
        break;
      case Kind::Fader:
        parent.Drag(t.x, t.y, 24 * away, 0);
        break;
      case Kind::Switch:
        parent.Drag(t.x, t.y, 0, 0, 1);
        break;
    }
    const std::vector<EditCall> edit = EditOf(host, t.param);
    ASSERT_GE(edit.size(), 3u);
    EXPECT_EQ(edit.front().kind, EditCall::Kind::BeginEdit);
    EXPECT_EQ(edit.back().kind, EditCall::Kind::EndEdit);
    for (std::size_t i = 1; i + 1 < edit.size(); ++i) EXPECT_EQ(edit[i].kind, EditCall::Kind::Automate);
    const float last = edit[edit.size() - 2].value;
    EXPECT_NE(last, before);
    EXPECT_FLOAT_EQ(host.GetParameter(t.param), last);
  }
}

TEST_F(EditorWindowTest, AHostChangeMovesTheControlAndItsCaption) {
  const Layout layout;
  OpenUnsynced();
  parent.Sync();
  const std::vector<uint32_t> before = parent.Capture(0, 0, kWidth, kHeight);
  std::vector<float> start(P::kCount);
  for (int p = 0; p < P::kCount; ++p) start[p] = host.GetParameter(p);
  for (const Target& t : layout.targets) host.SetParameter(t.param, start[t.param] > 0.5f ? 0.1f : 0.9f);
  // Changing one parameter may move another (a linked LFO switches the others' links off).
  std::vector<const Target*> changedTargets;
  for (const std::vector<Target>* list : {&layout.targets, &layout.captions})
    for (const Target& t : *list)
      if (host.GetParameter(t.param) != start[t.param]) changedTargets.push_back(&t);
  // The editor's next frame shows them all.
  std::vector<uint32_t> after;
  IdleUntil(host, [&] {
    after = parent.Capture(0, 0, kWidth, kHeight);
    return std::all_of(changedTargets.begin(), changedTargets.end(),
                       [&](const Target* t) { return Changed(before, after, t->rect) > 4; });
  });
  const int moved = static_cast<int>(changedTargets.size());
  for (const Target* t : changedTargets)
    EXPECT_GT(Changed(before, after, t->rect), 4) << "control " << t->index << ", parameter " << t->param;
  // All but the two LFO links that the third one's switched off again.
  EXPECT_EQ(moved, static_cast<int>(layout.targets.size() + layout.captions.size()) - 2);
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
    host.EditorIdle();
    doomed.Destroy();
    if (c.paintAfter) host.SetParameter(P::kOutputVolume, 0.2f);  // a control to redraw
    if (c.idleBetween) IdleThroughAFrame(host);
    host.EditorClose();
    host.EditorIdle();
    EXPECT_EQ(g_HostXErrors, 0) << c.idleBetween << c.paintAfter;
    EXPECT_EQ(XSetErrorHandler(nullptr), hostHandler) << "an X error handler of ours stayed installed";
  }
  // Still alive, and the editor opens again in a window that exists.
  ASSERT_TRUE(host.EditorOpen(parent.ParentHandle()));
  host.EditorIdle();
  parent.Sync();
  EXPECT_EQ(parent.ChildCount(), 1);
  host.EditorClose();
}

namespace {

// Idle calls until the host has heard what a test waits for; false when it never does.
template <typename Heard>
bool IdleUntilHeard(VstHost& host, Heard heard) {
  return IdleUntil(host, [&] { return heard(host.EditLog()); });
}

bool Has(const std::vector<EditCall>& log, EditCall::Kind kind, int param, std::size_t from = 0) {
  for (std::size_t i = from; i < log.size(); ++i)
    if (log[i].kind == kind && log[i].index == param) return true;
  return false;
}

}  // namespace

// A drag the host or the desktop cuts short still ends its edit, exactly once: a host in touch
// mode would otherwise hold the parameter for ever. The release that may come later changes
// nothing, and the knob takes the next drag as usual.
TEST_F(EditorWindowTest, ADragCutShortEndsItsEdit) {
  const Layout layout;
  const auto knob = std::find_if(layout.targets.begin(), layout.targets.end(),
                                 [](const Target& t) { return t.kind == Kind::Knob; });
  ASSERT_NE(knob, layout.targets.end());
  const Target t = *knob;
  enum class Gone { Nothing, Window, Plugin };
  const struct {
    const char* what;
    Gone gone;  // what is left of the editor afterwards
    bool (*cut)(VstHost&, X11TestWindow&);
  } cases[] = {
      {"the host destroys its window first", Gone::Window,
       [](VstHost&, X11TestWindow& w) { return w.Destroy(), true; }},
      {"the host closes the editor", Gone::Window, [](VstHost& h, X11TestWindow&) { return h.EditorClose(), true; }},
      {"another client takes the pointer", Gone::Nothing,
       [](VstHost&, X11TestWindow& w) { return w.TakePointer(); }},
      {"another client takes the keyboard", Gone::Nothing,
       [](VstHost&, X11TestWindow& w) { return w.TakeKeyboard(); }},
      {"the editor's window is unmapped", Gone::Nothing, [](VstHost&, X11TestWindow& w) { return w.UnmapChild(); }},
      {"the host closes the plug-in with the editor open", Gone::Plugin,
       [](VstHost& h, X11TestWindow&) { return h.Close(), true; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!host.IsLoaded()) {
      ASSERT_TRUE(LoadInstrument(host));
      host.Start(44100.0, 512);
    }
    X11TestWindow window;
    ASSERT_TRUE(window.Open(kWidth, kHeight));
    for (int p : kLfoSync) host.SetParameter(p, 0.0f);
    ASSERT_TRUE(host.EditorOpen(window.ParentHandle()));
    // The pointer rests where the drag starts, and the keyboard is the editor's, as after a
    // real press.
    ASSERT_TRUE(window.MovePointer(t.x, t.y));
    ASSERT_TRUE(window.FocusChild());
    host.ClearEditLog();
    const int away = host.GetParameter(t.param) > 0.5f ? -1 : 1;
    ASSERT_TRUE(window.Hold(t.x, t.y, 0, -24 * away));
    ASSERT_TRUE(IdleUntilHeard(host, [&](const std::vector<EditCall>& log) {
      return Has(log, EditCall::Kind::Automate, t.param);
    })) << "the drag did not reach the parameter";
    ASSERT_TRUE(c.cut(host, window));
    if (c.gone == Gone::Plugin) {
      // The close itself ends the edit; nothing is left to idle.
      EXPECT_EQ(harness::EditLogFault(host.EditLog()), "");
      EXPECT_TRUE(Has(host.EditLog(), EditCall::Kind::EndEdit, t.param));
      continue;
    }
    ASSERT_TRUE(IdleUntilHeard(host, [&](const std::vector<EditCall>& log) {
      return Has(log, EditCall::Kind::EndEdit, t.param);
    })) << "the edit stayed open";
    EXPECT_EQ(harness::EditLogFault(host.EditLog()), "");
    const std::size_t ended = host.EditLog().size();
    const float value = host.GetParameter(t.param);
    if (c.gone == Gone::Nothing) {
      window.GiveBackPointer();
      window.GiveBackKeyboard();
      // The release that never came to the window, late; then a whole drag of the same knob.
      ASSERT_TRUE(window.Release(t.x, t.y - 24 * away));
      ASSERT_TRUE(window.Drag(t.x, t.y, 0, 12 * away));
      ASSERT_TRUE(IdleUntilHeard(host, [&](const std::vector<EditCall>& log) {
        return Has(log, EditCall::Kind::EndEdit, t.param, ended);
      })) << "the knob takes no drag after the cut";
      const std::vector<EditCall> log = host.EditLog();
      ASSERT_GT(log.size(), ended);
      EXPECT_EQ(log[ended].kind, EditCall::Kind::BeginEdit) << "the late release changed something";
      EXPECT_NE(host.GetParameter(t.param), value);
      EXPECT_EQ(harness::EditLogFault(log), "");
    }
    const std::size_t before = host.EditLog().size();
    host.EditorClose();
    EXPECT_EQ(host.EditLog().size(), before) << "closing ended an edit again";
  }
}
