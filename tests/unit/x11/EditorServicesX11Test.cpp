// The editor's popups in its real X window, inside a host's window made by the harness: a right
// click on the curve editor draws its menu in the window, choosing "Smooth Curve" changes the
// curve, Escape closes the menu, and resting the pointer shows a tool-tip. Needs an X display:
// ctest runs these under a private Xvfb (tests/with-xvfb.sh); without one they are skipped.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/KromVelto.h"
#include "editor/controls/IQhCurve2.h"
#include "harness/X11TestWindow.h"
#include "platform/draw/PngCodec.h"
#include "platform/iplug/IGraphicsWin.h"
#include "tests/support/Waiting.h"

namespace {

constexpr IntRect kEditorRect{837, 391, 965, 519};
constexpr IntRect kPreviewRect{653, 390, 773, 426};

class EditorServicesX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!parent.Open(1220, 835)) GTEST_SKIP() << "no X display";
    plug = std::make_unique<KromVelto>(nullptr);
    plug->ResetEngine();
    plug->SelectPreset(0);
    g = plug->Graphics();
    // The curve editor as the distortion section places it.
    view = new IQhCurve2(plug.get(), kEditorRect, plug->EditorSide().DistortionCurveDisplay, plug->EditorSide().ShaperCurveDisplay, 128);
    view->SetTooltip("Distortion Curve Draw Area");
    auto* preview =
        new IQhCurve2(plug.get(), kPreviewRect, plug->EditorSide().DistortionSineDisplay, plug->EditorSide().ShaperSineDisplay, 120);
    view->SetLinkedView(preview);
    plug->EditorSide().SynthPageControls.push_back(g->AddControl(view));
    plug->EditorSide().SynthPageControls.push_back(g->AddControl(preview));
    plug->EditorSide().CurveEditorView = view;
    plug->EditorSide().CurvePreviewView = preview;
    plug->RefreshCurveEditorFromDistortion();
    ASSERT_TRUE(g->OpenWindow(parent.ParentHandle()));
    // The first idle call shows the whole editor.
    g->Idle();
    parent.Sync();
  }
  void TearDown() override {
    if (g) g->CloseWindow();
  }
  // The host's idle calls until done says so; false when it never does.
  bool IdleUntil(const std::function<bool()>& done) {
    return test_support::WaitUntil(done, [this] { g->Idle(); });
  }
  // What the editor drew so far in the window, without waiting for its timer's next frame.
  void ShowNow() {
    g->RedrawNow();
    parent.Sync();
  }
  std::vector<uint32_t> Capture(const IntRect& r) { return parent.Capture(r.Left, r.Top, r.Width(), r.Height()); }
  std::vector<double> Curve() {
    const DistortionCurve* c = plug->DisplayDistortionStage().DistortionUnit().CurrentCurve();
    return std::vector<double>(c->Points(), c->Points() + c->PointCount());
  }
  void Screenshot(const char* name) {
    const std::vector<uint32_t> pixels = parent.Capture(0, 0, 1220, 835);
    LiceBitmap shot(1220, 835, 0);
    for (int y = 0; y < 835; ++y)
      for (int x = 0; x < 1220; ++x) shot.SetPixel(x, y, 0xFF000000u | pixels[static_cast<std::size_t>(y) * 1220 + x]);
    PngCodec::EncodeFile(shot, ::testing::TempDir() + name);
  }

  harness::X11TestWindow parent;
  std::unique_ptr<KromVelto> plug;
  IGraphicsWin* g = nullptr;
  IQhCurve2* view = nullptr;
};

TEST_F(EditorServicesX11Test, RightClickDrawsTheMenuInTheWindowAndSmoothChangesTheCurve) {
  view->MenuChosen(IQhCurve2::kMenuAddNoise);  // something for the smoothing to change
  const std::vector<double> noisy = Curve();
  ASSERT_TRUE(parent.ClickButton(kEditorRect.Left + 20, kEditorRect.Top + 20, 3));
  const PopupMenuView& menu = g->Drawn().Menu();
  ASSERT_TRUE(IdleUntil([&] { return menu.IsOpen(); }));
  ShowNow();
  const IntRect area = menu.Area();
  Screenshot("curve-menu.png");
  // The menu's own background fills its area in the window.
  const std::vector<uint32_t> shown = Capture(area);
  int menuPixels = 0;
  for (uint32_t p : shown) menuPixels += p == 0x222226u;
  EXPECT_GT(menuPixels, area.Width() * area.Height() / 3) << "the menu is not in the window";

  const IntRect smooth = menu.ItemRect(IQhCurve2::kMenuSmooth);
  ASSERT_TRUE(parent.Click(smooth.Left + 10, smooth.Top + smooth.Height() / 2));
  ASSERT_TRUE(IdleUntil([&] { return !menu.IsOpen(); })) << "the click did not close the menu";
  ShowNow();
  EXPECT_NE(Curve(), noisy) << "the curve was smoothed";
  const std::vector<uint32_t> after = Capture(area);
  int left = 0;
  for (uint32_t p : after) left += p == 0x222226u;
  EXPECT_LT(left, menuPixels / 10) << "the menu's area was painted over";
}

TEST_F(EditorServicesX11Test, EscapeClosesTheMenuAndLeavesTheCurve) {
  const std::vector<double> before = Curve();
  const std::vector<uint32_t> window = parent.Capture(0, 0, 1220, 835);
  ASSERT_TRUE(parent.ClickButton(kEditorRect.Left + 20, kEditorRect.Top + 20, 3));
  ASSERT_TRUE(IdleUntil([&] { return g->Drawn().Menu().IsOpen(); }));
  ASSERT_TRUE(parent.Key(XK_Down));
  ASSERT_TRUE(parent.Key(XK_Escape));
  ASSERT_TRUE(IdleUntil([&] { return !g->Drawn().Menu().IsOpen(); })) << "Escape did not close the menu";
  ShowNow();
  EXPECT_EQ(Curve(), before);
  EXPECT_EQ(parent.Capture(0, 0, 1220, 835), window) << "the window is as it was";
}

TEST_F(EditorServicesX11Test, RestingThePointerShowsTheToolTip) {
  ASSERT_TRUE(parent.Move(kEditorRect.Left + 30, kEditorRect.Top + 30));
  ASSERT_TRUE(IdleUntil([&] { return g->Drawn().TooltipText() != nullptr; })) << "no tool-tip";
  ShowNow();
  EXPECT_STREQ(g->Drawn().TooltipText(), "Distortion Curve Draw Area");
  const IntRect box = g->Drawn().TooltipArea();
  Screenshot("curve-tooltip.png");
  const std::vector<uint32_t> shown = Capture(box);
  int paper = 0;
  for (uint32_t p : shown) paper += p == 0xFFFFE1u;
  EXPECT_GT(paper, box.Width() * box.Height() / 2) << "the tool-tip box is not in the window";
  ASSERT_TRUE(parent.Move(kEditorRect.Left + 40, kEditorRect.Top + 30));
  EXPECT_TRUE(IdleUntil([&] { return g->Drawn().TooltipText() == nullptr; })) << "moving kept the tool-tip";
}

TEST_F(EditorServicesX11Test, TypingIntoAnEntryFieldInTheWindow) {
  // A control that asks for a name, as the preset menu does on a right click.
  struct NameField : IControl {
    NameField() : IControl(nullptr, IntRect{664, 555, 846, 571}) {}
    void MousePressed(int, int, MouseState*) override { GetGUI()->ShowTextEntry(this, nullptr, m_Rect, "Kick"); }
    void TextEntered(const char* text) override { answers.push_back(text); }
    std::vector<std::string> answers;
  };
  auto* field = new NameField;
  plug->EditorSide().SynthPageControls.push_back(g->AddControl(field));
  ASSERT_TRUE(parent.Click(700, 560));
  ASSERT_TRUE(IdleUntil([&] { return g->Drawn().Entry().IsOpen(); }));
  ShowNow();
  const std::vector<uint32_t> shown = Capture(field->GetRect());
  int white = 0;
  for (uint32_t p : shown) white += p == 0xFFFFFFu;
  EXPECT_GT(white, static_cast<int>(shown.size()) / 2) << "the entry field is not in the window";
  for (unsigned long key : {XK_End, XK_BackSpace, XK_a, XK_space, XK_2, XK_Home, XK_Delete, XK_Return})
    ASSERT_TRUE(parent.Key(key));
  ASSERT_TRUE(IdleUntil([&] { return !g->Drawn().Entry().IsOpen(); })) << "Return did not close the field";
  EXPECT_EQ(field->answers, (std::vector<std::string>{"ica 2"}));
}

}  // namespace
