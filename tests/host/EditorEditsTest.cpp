// The edits the host hears from the editor when a gesture is cut short: the host closes the
// editor or the plug-in in the middle of a drag, or the window loses the mouse. The instrument
// is linked in, so the test presses its controls as the window would, without a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "core/KromVelto.h"
#include "core/VstPluginMain.h"
#include "harness/VstHost.h"
#include "platform/iplug/IGraphicsWin.h"
#include "platform/iplug/IKnobMultiControl.h"

using harness::EditCall;
using harness::VstHost;

namespace {

MouseState LeftButton() {
  MouseState m;
  m.Left = true;
  return m;
}

// The instrument behind a host, and a knob of its synth page with a point where it takes the
// mouse.
struct Rig {
  VstHost host;
  KromVelto* plug = nullptr;
  IGraphicsWin* editor = nullptr;
  int param = -1;
  int x = -1;
  int y = -1;

  bool Load() {
    if (!host.LoadLinked(&InstrumentMain, "InstrumentMain")) return false;
    host.Start(44100.0, 512);
    plug = static_cast<KromVelto*>(static_cast<IPlugVST*>(host.Effect()->object));
    editor = plug->Graphics();
    for (int index : plug->EditorSide().SynthPageControls) {
      IControl* c = editor->GetControl(index);
      const IntRect r = c->GetRect();
      if (!dynamic_cast<IKnobMultiControl*>(c) || c->ParamIdx() < 0) continue;
      if (editor->ControlIndexAt((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2) != index) continue;
      param = c->ParamIdx();
      x = (r.Left + r.Right) / 2;
      y = (r.Top + r.Bottom) / 2;
      return true;
    }
    return false;
  }
  float Value() { return host.GetParameter(param); }
};

}  // namespace

TEST(EditorEditsTest, AGestureCutShortEndsEveryEditOnceAndALateReleaseChangesNothing) {
  const struct {
    const char* what;
    bool pluginGone;
    std::function<void(Rig&)> cut;
  } cases[] = {
      {"the host closes the editor", false, [](Rig& r) { r.host.EditorClose(); }},
      {"the window loses the mouse", false, [](Rig& r) { r.editor->MouseCaptureLost(); }},
      {"the host closes the plug-in", true, [](Rig& r) { r.host.Close(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    ASSERT_TRUE(rig.Load()) << rig.host.LastError();
    rig.host.ClearEditLog();
    const int away = rig.Value() > 0.5f ? 1 : -1;  // pixels down: up turns the knob up
    // A drag with a wheel turn of the same knob in the middle, an edit inside the drag's.
    rig.editor->OnMouseDown(rig.x, rig.y, LeftButton());
    rig.editor->OnMouseDrag(rig.x, rig.y + 10 * away, LeftButton());
    rig.editor->OnMouseWheel(rig.x, rig.y + 10 * away, MouseState{}, -away);
    rig.editor->OnMouseDrag(rig.x, rig.y + 20 * away, LeftButton());
    c.cut(rig);
    const std::vector<EditCall> log = rig.host.EditLog();
    EXPECT_EQ(harness::EditLogFault(log), "");
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), (EditCall{EditCall::Kind::BeginEdit, rig.param, 0.0f}));
    EXPECT_EQ(log.back(), (EditCall{EditCall::Kind::EndEdit, rig.param, 0.0f}));
    for (std::size_t i = 1; i + 1 < log.size(); ++i)
      EXPECT_EQ(log[i].kind, EditCall::Kind::Automate) << "call " << i << " inside the edit";
    if (c.pluginGone) continue;
    // The rest of the gesture arrives after all: it reaches no control and nothing is sent.
    const float value = rig.Value();
    rig.editor->OnMouseDrag(rig.x, rig.y + 40 * away, LeftButton());
    rig.editor->OnMouseUp(rig.x, rig.y + 40 * away, MouseState{});
    rig.editor->MouseCaptureLost();
    EXPECT_EQ(rig.host.EditLog(), log);
    EXPECT_EQ(rig.Value(), value);
    EXPECT_EQ(rig.editor->CapturedControl(), -1);
  }
}
