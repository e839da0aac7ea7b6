// The editor frame as the plug-in builds it: control order, the text styles, page buttons and
// page switching, tool-tips, and what the headless surface shows.
#include <gtest/gtest.h>

#include <memory>

#include "base/ParameterIds.h"
#include "core/KromVelto.h"
#include "editor/controls/IQhTabButton.h"
#include "editor/layout/EditorFrame.h"
#include "platform/iplug/BitmapCache.h"
#include "platform/iplug/IGraphicsWin.h"
#include "platform/iplug/IKnobMultiControl.h"

namespace P = ParameterIndex;
using Row = ParameterIndex::OscillatorRow;

namespace {

// Each test gets a freshly built plug-in, so it starts on the synth page with the editor's own
// control list and no controls added by other tests.
class EditorFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plug = std::make_unique<KromVelto>(nullptr);
    g = plug->Graphics();
    ASSERT_NE(g, nullptr);
    // The graphics reached through Graphics() must be the same object the plug-in reports as its
    // GUI, so input sent through g reaches the editor the plug-in holds.
    ASSERT_EQ(plug->GetGUI(), g);
  }
  // Presses and then releases the left button at one point, 40 right of and 20 below the control's
  // top-left corner; on an 85 x 50 tab button that is well inside the button. The release passes a
  // MouseState with no button set.
  void Click(const IControl* c) {
    MouseState left;
    left.Left = true;
    const IntRect r = c->GetRect();
    g->OnMouseDown(r.Left + 40, r.Top + 20, left);
    g->OnMouseUp(r.Left + 40, r.Top + 20, MouseState{});
  }
  // Reads the source picture from the bitmap cache, so screen pixels can be compared with the art
  // they were drawn from.
  uint32_t Picture(int resource, int x, int y) { return BitmapCache::Instance().Load(resource)->GetPixel(x, y); }

  std::unique_ptr<KromVelto> plug;
  IGraphicsWin* g = nullptr;
};

}  // namespace

TEST_F(EditorFrameTest, BackgroundFirstThenControlsBackgroundThenPageButtons) {
  EXPECT_EQ(g->Width(), 1220);
  EXPECT_EQ(g->Height(), 835);
  EXPECT_EQ(g->TimerIntervalMs(), 40);
  const IControl* background = g->GetControl(0);
  EXPECT_EQ(background->GetRect(), (IntRect{0, 0, 1220, 835}));
  EXPECT_EQ(background->GetBlend().Method, kBlendCopy);
  // The controls background sits inset at (40, 18), and as control 1 it is also the first control
  // on the synth page.
  EXPECT_EQ(g->GetControl(1)->GetRect(), (IntRect{40, 18, 1180, 818}));
  ASSERT_FALSE(plug->EditorSide().SynthPageControls.empty());
  EXPECT_EQ(plug->EditorSide().SynthPageControls.front(), 1);
  EXPECT_EQ(g->GetControl(2), plug->EditorSide().SynthTabButton);
  EXPECT_EQ(g->GetControl(3), plug->EditorSide().ScopeTabButton);
  EXPECT_EQ(g->GetControl(4), plug->EditorSide().AboutTabButton);
  // The tab buttons keep their 85 x 50 frames; the window cuts them at 835.
  EXPECT_EQ(plug->EditorSide().SynthTabButton->GetRect(), (IntRect{482, 793, 567, 843}));
  EXPECT_EQ(plug->EditorSide().ScopeTabButton->GetRect(), (IntRect{567, 793, 652, 843}));
  EXPECT_EQ(plug->EditorSide().AboutTabButton->GetRect(), (IntRect{652, 793, 737, 843}));
  // A tab value of 1.0 marks the pressed button, and page 0 is the synth page.
  EXPECT_DOUBLE_EQ(plug->EditorSide().SynthTabButton->GetValue(), 1.0);
  EXPECT_EQ(plug->EditorSide().CurrentPage.load(), 0);
  EXPECT_TRUE(g->TooltipsEnabled());
}

TEST_F(EditorFrameTest, TextStyles) {
  struct Row {
    const TextStyle* style;
    int size;
    ArgbColor colour;
    int alignment;
  };
  // Colours are given alpha first. Alignment 0 goes with the left label style, 2 with the right
  // one, and 1 with the centred styles.
  const Row rows[] = {
      {&plug->EditorSide().ZoomTextStyle, 14, {255, 255, 255, 255}, 1},      {&plug->EditorSide().LabelTextStyle, 13, {255, 255, 255, 255}, 1},
      {&plug->EditorSide().LeftLabelTextStyle, 13, {255, 255, 255, 255}, 0}, {&plug->EditorSide().RightLabelTextStyle, 13, {255, 255, 255, 255}, 2},
      {&plug->EditorSide().Osc1MenuTextStyle, 13, {255, 160, 225, 255}, 1},  {&plug->EditorSide().Osc2MenuTextStyle, 13, {255, 160, 255, 255}, 1},
      {&plug->EditorSide().Osc3MenuTextStyle, 13, {255, 160, 255, 225}, 1},  {&plug->EditorSide().Osc1NumberTextStyle, 13, {177, 0, 32, 64}, 0},
      {&plug->EditorSide().Osc2NumberTextStyle, 13, {177, 0, 64, 64}, 0},    {&plug->EditorSide().Osc3NumberTextStyle, 13, {177, 0, 64, 32}, 0},
      {&plug->EditorSide().HostInfoTextStyle, 13, {255, 255, 255, 255}, 0},  {&plug->EditorSide().MaxLevelTextStyle, 13, {255, 255, 255, 255}, 0},
      {&plug->EditorSide().NoteModeMenuTextStyle, 13, {255, 255, 255, 255}, 1}, {&plug->EditorSide().LfoMenuTextStyle, 13, {255, 255, 250, 250}, 1},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.style->Font, "Arial");
    EXPECT_EQ(r.style->Size, r.size);
    EXPECT_EQ(r.style->Color, r.colour);
    EXPECT_EQ(r.style->Alignment, r.alignment);
    EXPECT_EQ(r.style->Style, 0);
    EXPECT_EQ(r.style->Orientation, 0);
    EXPECT_EQ(r.style->Quality, kTextQualityNonAntialiased);
    EXPECT_EQ(r.style->EntryBackground, (ArgbColor{255, 255, 255, 255}));
    EXPECT_EQ(r.style->EntryForeground, (ArgbColor{255, 0, 0, 0}));
  }
}

TEST_F(EditorFrameTest, PageButtonsShowOnePageAndKeepTheFrame) {
  // The surface holds nothing to compare until a first redraw.
  g->Redraw();
  // Synth page: the controls background lies over the window background.
  EXPECT_EQ(g->Surface().GetPixel(52, 300), Picture(EditorFrame::kControlsBackground, 12, 282));
  EXPECT_EQ(g->Surface().GetPixel(20, 400), Picture(EditorFrame::kBackground, 20, 400));
  Click(plug->EditorSide().ScopeTabButton);
  EXPECT_EQ(plug->EditorSide().CurrentPage.load(), 1);
  EXPECT_TRUE(g->GetControl(1)->IsHidden());
  EXPECT_FALSE(plug->EditorSide().ScopeTabButton->IsHidden());
  EXPECT_DOUBLE_EQ(plug->EditorSide().ScopeTabButton->GetValue(), 1.0);
  EXPECT_DOUBLE_EQ(plug->EditorSide().SynthTabButton->GetValue(), 0.0);
  EXPECT_DOUBLE_EQ(plug->EditorSide().AboutTabButton->GetValue(), 0.0);
  // Switching to the scope page leaves every scope point marked as a gap.
  for (const ScopePoint& p : plug->Scope().points) ASSERT_TRUE(p.gap);
  // A page switch repaints the whole window.
  EXPECT_EQ(g->Redraw(), g->Bounds());
  // With the controls background hidden, the window background shows at the same coordinates in
  // its own picture.
  EXPECT_EQ(g->Surface().GetPixel(52, 300), Picture(EditorFrame::kBackground, 52, 300));
  Click(plug->EditorSide().AboutTabButton);
  EXPECT_EQ(plug->EditorSide().CurrentPage.load(), 2);
  EXPECT_DOUBLE_EQ(plug->EditorSide().ScopeTabButton->GetValue(), 0.0);
  Click(plug->EditorSide().SynthTabButton);
  EXPECT_EQ(plug->EditorSide().CurrentPage.load(), 0);
  EXPECT_FALSE(g->GetControl(1)->IsHidden());
  g->Redraw();
  // Back on the synth page, control 1 is shown again and covers the window background once more.
  EXPECT_EQ(g->Surface().GetPixel(52, 300), Picture(EditorFrame::kControlsBackground, 12, 282));
  // The pressed synth button shows its second frame.
  const BitmapStrip tab = g->LoadBitmapStrip(EditorFrame::kSynthTab, EditorFrame::kSynthTabFile, 2);
  // Frames are stacked vertically, 50 rows each, so the second frame's row 20 is row 70 of the
  // strip; it must appear at (42, 20) from the button's origin (482, 793).
  const uint32_t pressed = tab.Bitmap->GetPixel(42, 50 + 20);
  EXPECT_EQ(g->Surface().GetPixel(482 + 42, 793 + 20), pressed);
}

// Bound holds a parameter index and free holds -1. Only the bound control's tooltip is replaced by
// the parameter name when the editor is attached; the free one keeps its text.
TEST_F(EditorFrameTest, BoundControlsAreNamedAfterTheirParameter) {
  const BitmapStrip knob = g->LoadBitmapStrip(1010, "resources/img/quarnholt/knobs/QH_LFO_Knob_30px.png", 128);
  auto* bound = new IKnobMultiControl(plug.get(), 100, 100, P::OscillatorParameter(0, Row::kLfoRate), knob);
  bound->SetTooltip("builder's text");
  auto* free = new IBitmapControl(plug.get(), 200, 100, -1, knob);
  free->SetTooltip("Waveform Selection");
  g->AddControl(bound);
  g->AddControl(free);
  plug->AttachEditorWithTooltips();
  EXPECT_STREQ(bound->Tooltip().Get(), plug->GetParam(P::OscillatorParameter(0, Row::kLfoRate))->Name());
  EXPECT_STRNE(bound->Tooltip().Get(), "");
  EXPECT_STREQ(free->Tooltip().Get(), "Waveform Selection");
}
