// The editor framework's controls and redraw cycle, headless, on a small plug-in whose host
// calls are recorded.
#include <gtest/gtest.h>

#include <memory>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/iplug/ICaptionControl.h"
#include "platform/iplug/IContactControl.h"
#include "platform/iplug/IFaderControl.h"
#include "platform/iplug/IGraphics.h"
#include "platform/iplug/IKnobMultiControl.h"
#include "platform/iplug/IPlugBase.h"
#include "platform/iplug/ISwitchControl.h"
#include "platform/iplug/ITextControl.h"
#include "platform/iplug/SharedText.h"
#include "tests/unit/iplug/RecordingPlug.h"

namespace {

// A strip of `frames` square frames, frame k filled with grey 10 * (k + 1).
struct TestStrip {
  // The strip is one bitmap `size` wide and size * frames tall, its frames stacked top to bottom.
  // `strip` points at this object's own `bitmap`.
  TestStrip(int size, int frames, int alpha = 255) : bitmap(Frames(size, frames, alpha)) {
    strip = BitmapStrip{&bitmap, size, size * frames, frames};
  }
  // Frame k covers rows k * size up to (k + 1) * size. Copy blending writes the alpha as given, so
  // frame 0 reads grey 10, frame 1 grey 20, and so on. The redraw test tells frames apart by these
  // reds.
  static LiceBitmap Frames(int size, int frames, int alpha) {
    LiceBitmap pixels(size, size * frames, 0);
    for (int k = 0; k < frames; ++k)
      LiceFillRect(pixels, IntRect{0, k * size, size, (k + 1) * size}, MakePixel(alpha, 10 * (k + 1), 10 * (k + 1), 10 * (k + 1)),
                   BlendMode{kBlendCopy, 1.0f});
    return pixels;
  }
  SharedBitmap bitmap;
  BitmapStrip strip;
};

// Each test gets a new recording plug with a 200 x 100 editor attached, so no host calls or
// controls carry over between tests.
class EditorControlsTest : public ::testing::Test {
 protected:
  void SetUp() override { plug.AttachEditor(graphics); }
  void TearDown() override {}

  // A left-button state; Ctrl set selects the fine gearing for drags and wheel turns.
  MouseState Left(bool ctrl = false) {
    MouseState m;
    m.Left = true;
    m.Ctrl = ctrl;
    return m;
  }
  // One whole gesture: press, a single drag event to y1, then a release with no buttons held.
  void Drag(int x, int y0, int y1, const MouseState& m) {
    graphics->OnMouseDown(x, y0, m);
    graphics->OnMouseDrag(x, y1, m);
    graphics->OnMouseUp(x, y1, MouseState{});
  }

  RecordingPlug plug;
  IGraphics* graphics = new IGraphics(&plug, 200, 100);  // owned by the plug once attached
};

}  // namespace

TEST_F(EditorControlsTest, KnobDragGearingFineDragWheelAndHostEdits) {
  TestStrip strip(40, 128);
  auto* knob = new IKnobMultiControl(&plug, 10, 10, 0, strip.strip);
  graphics->AddControl(knob);
  knob->SetValue(0.5);
  // Calls are cleared after the initial SetValue, so only the gestures below are recorded.
  plug.calls.clear();

  struct Case {
    int dy;
    bool ctrl;
    int notches;
    double expected;
  };
  // -dy / (40 x 4): 40 pixels up is a quarter turn, with Ctrl a fortieth; a notch is 0.01.
  const Case cases[] = {{-40, false, 0, 0.75}, {-40, true, 0, 0.525}, {20, false, 0, 0.375},
                        {0, false, 3, 0.53},   {0, true, -5, 0.495},  {-400, false, 0, 1.0}};
  // Each case starts again from 0.5. For example, 20 pixels down is 20 / 160 = 0.125, giving
  // 0.375. Three notches give 0.53. Five Ctrl notches down move only 0.005, so a fine notch is
  // 0.001. 400 pixels up is clamped at 1.0.
  for (const Case& c : cases) {
    knob->SetValue(0.5);
    if (c.notches != 0)
      graphics->OnMouseWheel(20, 20, c.ctrl ? Left(true) : MouseState{}, c.notches);
    else
      Drag(20, 30, 30 + c.dy, Left(c.ctrl));
    EXPECT_NEAR(knob->GetValue(), c.expected, 1e-12) << "dy " << c.dy << " notches " << c.notches;
  }
  // Every gesture is one edit: begin, automation, end; the value reaches the plug-in.
  ASSERT_GE(plug.calls.size(), 3u);
  EXPECT_EQ(plug.calls.front().kind, 'b');
  EXPECT_EQ(plug.calls[1].kind, 'a');
  EXPECT_NEAR(plug.calls[1].value, 0.75, 1e-12);
  EXPECT_EQ(plug.calls[2].kind, 'e');
  EXPECT_EQ(plug.calls.back().kind, 'e');
  EXPECT_DOUBLE_EQ(plug.GetParam(0)->Value(), 1.0);
}

// Each edit the host hears begins once and ends once, however the gesture ends: cut short by
// the window (the mouse taken away, the window closed), with a wheel turn or another button's
// press inside it. A release that comes after the cut changes nothing.
TEST_F(EditorControlsTest, EveryEditEndsOnceHoweverItsGestureEnds) {
  TestStrip knobStrip(40, 128);
  TestStrip buttonStrip(20, 2);
  auto* knob = new IKnobMultiControl(&plug, 10, 10, 0, knobStrip.strip);     // (10, 10) - (50, 50)
  auto* button = new IContactControl(&plug, 60, 10, 1, buttonStrip.strip);  // (60, 10) - (80, 30)
  graphics->AddControl(knob);
  graphics->AddControl(button);
  MouseState right;
  right.Right = true;
  const struct {
    const char* gesture;
    std::function<void(IGraphics&, IPlugBase&)> act;
    const char* heard;   // b, a, e: begin, automation, end, each with its parameter
    double knobAfter;    // from 0.5
  } cases[] = {
      {"the window loses the mouse mid-drag",
       [&](IGraphics& g, IPlugBase&) {
         g.OnMouseDown(20, 30, Left());
         g.OnMouseDrag(20, 10, Left());
         g.MouseCaptureLost();
         g.OnMouseDrag(20, 0, Left());
         g.OnMouseUp(20, 0, MouseState{});
       },
       "b0 a0 e0", 0.625},
      {"the window closes mid-drag",
       [&](IGraphics& g, IPlugBase&) {
         g.OnMouseDown(20, 30, Left());
         g.OnMouseDrag(20, 10, Left());
         g.CloseWindow();
         g.OnMouseUp(20, 0, MouseState{});
       },
       "b0 a0 e0", 0.625},
      {"a wheel turn inside a drag",
       [&](IGraphics& g, IPlugBase&) {
         g.OnMouseDown(20, 30, Left());
         g.OnMouseWheel(20, 30, MouseState{}, 10);
         g.OnMouseDrag(20, 10, Left());
         g.OnMouseUp(20, 10, MouseState{});
       },
       "b0 a0 a0 e0", 0.725},
      {"another button pressed elsewhere mid-drag",
       [&](IGraphics& g, IPlugBase&) {
         g.OnMouseDown(20, 30, Left());
         g.OnMouseDown(70, 20, right);
         g.OnMouseUp(70, 20, MouseState{});
       },
       "b0 e0 b1 a1 a1 e1", 0.5},
      {"a held button loses the mouse",
       [&](IGraphics& g, IPlugBase&) {
         g.OnMouseDown(70, 20, Left());
         g.MouseCaptureLost();
         g.OnMouseUp(70, 20, MouseState{});
       },
       "b1 a1 a1 e1", 0.5},
      {"a double click",
       [&](IGraphics& g, IPlugBase&) {
         g.OnMouseDown(70, 20, Left());
         g.OnMouseUp(70, 20, MouseState{});
         g.OnMouseDoubleClick(70, 20, Left());
         g.OnMouseUp(70, 20, MouseState{});
       },
       "b1 a1 a1 e1 b1 a1 a1 e1", 0.5},
      {"ends with nothing begun",
       [&](IGraphics& g, IPlugBase& p) {
         g.MouseCaptureLost();
         g.OnMouseUp(20, 20, MouseState{});
         p.EndEditFromEditor(0);
       },
       "", 0.5},
  };
  // Each case starts from 0.5 with no recorded calls. The calls are then written as kind and index
  // joined by spaces, for example "b0 a0 e0".
  for (const auto& c : cases) {
    knob->SetValue(0.5);
    plug.calls.clear();
    // Traces. Lost capture after 20 pixels up ends the edit at 0.625, and the later drag to 0 is
    // ignored. In the wheel case, ten notches (0.6) plus a drag measured from the press point
    // (0.125) give 0.725. The right press on the button ends the knob's edit before its own
    // begins. A double click counts as a second full press.
    c.act(*graphics, plug);
    std::string heard;
    for (const HostCall& call : plug.calls)
      heard += (heard.empty() ? "" : " ") + std::string(1, call.kind) + std::to_string(call.index);
    EXPECT_EQ(heard, c.heard) << c.gesture;
    EXPECT_NEAR(knob->GetValue(), c.knobAfter, 1e-12) << c.gesture;
    EXPECT_DOUBLE_EQ(button->GetValue(), 0.0) << c.gesture << ": the button stayed pressed";
    // After any gesture, neither parameter is left with an edit open from the editor.
    EXPECT_FALSE(plug.EditOpenFromEditor(0) || plug.EditOpenFromEditor(1)) << c.gesture;
  }
}

TEST_F(EditorControlsTest, DragsReachThePressedControlOutsideItsRectangle) {
  TestStrip strip(20, 2);
  auto* knob = new IKnobMultiControl(&plug, 0, 0, 0, strip.strip);
  graphics->AddControl(knob);
  knob->SetValue(0.0);
  MouseState m = Left();
  // The press gives the knob the mouse: the later drags reach it though the pointer is far outside
  // its 20 x 20 rectangle.
  graphics->OnMouseDown(10, 10, m);
  graphics->OnMouseDrag(150, 50, m);  // far outside, 40 pixels down
  graphics->OnMouseDrag(150, 10, m);  // back up by 40
  graphics->OnMouseUp(150, 10, MouseState{});
  EXPECT_NEAR(knob->GetValue(), 0.5, 1e-12);  // clamped at 0 first, then 40 / (20 x 4) up
}

TEST_F(EditorControlsTest, HostAutomationMovesBoundControlsWithoutEcho) {
  TestStrip strip(20, 11);
  auto* knob = new IKnobMultiControl(&plug, 0, 0, 0, strip.strip);
  auto* other = new IKnobMultiControl(&plug, 30, 0, 1, strip.strip);
  graphics->AddControl(knob);
  graphics->AddControl(other);
  plug.calls.clear();
  // Only the control bound to parameter 0 moves, and nothing is sent back to the host.
  plug.SetParamFromHost(0, 0.3);
  EXPECT_DOUBLE_EQ(knob->GetValue(), 0.3);
  EXPECT_DOUBLE_EQ(other->GetValue(), 0.0);
  EXPECT_TRUE(plug.calls.empty());
  // The same through the engine's form, in the parameter's own range (0..2).
  graphics->ShowParamValue(1, 0.5);
  // 0.5 in the range 0..2 is 0.25 of the way.
  EXPECT_DOUBLE_EQ(other->GetValue(), 0.25);
}

TEST_F(EditorControlsTest, RefreshingTheControlsGivesEachItsParametersValues) {
  // Bound to 0, to 1 with 0 as an aux value, unbound with 1 as aux, and bound outside the range.
  TestStrip strip(20, 11);
  auto* first = new IKnobMultiControl(&plug, 0, 0, 0, strip.strip);
  auto* second = new IKnobMultiControl(&plug, 30, 0, 1, strip.strip);
  auto* unbound = new IKnobMultiControl(&plug, 60, 0, -1, strip.strip);
  auto* outside = new IKnobMultiControl(&plug, 90, 0, 7, strip.strip);
  second->AddAuxParam(0);
  unbound->AddAuxParam(1);
  for (IControl* c : {static_cast<IControl*>(first), static_cast<IControl*>(second),
                      static_cast<IControl*>(unbound), static_cast<IControl*>(outside)}) {
    graphics->AddControl(c);
    c->SetValue(0.9);
    // TakeDirty clears the mark SetValue left, so the marks tested below come only from the
    // refresh.
    c->TakeDirty();
  }
  plug.GetParam(0)->Set(0.25);
  plug.GetParam(1)->Set(1.5);
  plug.RefreshParamControls();
  EXPECT_DOUBLE_EQ(first->GetValue(), 0.25);
  // Parameter 1 at 1.5 of 0..2 is 0.75; its aux slot follows parameter 0.
  EXPECT_DOUBLE_EQ(second->GetValue(), 0.75);
  EXPECT_DOUBLE_EQ(second->AuxValue(0), 0.25);
  // Unbound keeps its own 0.9 but its aux slot follows parameter 1. Index 7 is outside the plug's
  // range, so that control is neither changed nor marked.
  EXPECT_DOUBLE_EQ(unbound->GetValue(), 0.9);
  EXPECT_DOUBLE_EQ(unbound->AuxValue(0), 0.75);
  EXPECT_DOUBLE_EQ(outside->GetValue(), 0.9);
  EXPECT_TRUE(first->TakeDirty());
  EXPECT_TRUE(second->TakeDirty());
  EXPECT_TRUE(unbound->TakeDirty());
  EXPECT_FALSE(outside->TakeDirty());
}

TEST_F(EditorControlsTest, SwitchStepsAndWrapsContactReturnsToZero) {
  TestStrip strip(20, 3);
  auto* sw = new ISwitchControl(&plug, 0, 0, 0, strip.strip);
  auto* contact = new IContactControl(&plug, 40, 0, -1, strip.strip);
  graphics->AddControl(sw);
  graphics->AddControl(contact);
  // Three frames give steps of 1 / 2. Each click adds 0.5 and wraps past 1.0 back to 0.
  const double expected[] = {0.5, 1.0, 0.0, 0.5};
  for (double e : expected) {
    graphics->OnMouseDown(5, 5, Left());
    graphics->OnMouseUp(5, 5, MouseState{});
    EXPECT_DOUBLE_EQ(sw->GetValue(), e);
  }
  // The unbound contact is 1 only while held.
  graphics->OnMouseDown(45, 5, Left());
  EXPECT_DOUBLE_EQ(contact->GetValue(), 1.0);
  graphics->OnMouseUp(45, 5, MouseState{});
  EXPECT_DOUBLE_EQ(contact->GetValue(), 0.0);
}

TEST_F(EditorControlsTest, FaderFollowsPressAndDrag) {
  TestStrip handle(10, 1);
  auto* fader = new IFaderControl(&plug, 0, 0, 110, 0, handle.strip);
  graphics->AddControl(fader);
  // The handle is 10 pixels wide, so centring it on x 55 puts its left edge at 50. Dragging to 75
  // moves that edge to 70, which is 0.7.
  graphics->OnMouseDown(55, 5, Left());  // the handle's centre under the pointer: 50 of 100
  EXPECT_NEAR(fader->GetValue(), 0.5, 1e-12);
  graphics->OnMouseDrag(75, 5, Left());
  EXPECT_NEAR(fader->GetValue(), 0.7, 1e-12);
  graphics->OnMouseUp(75, 5, MouseState{});
  EXPECT_EQ(fader->HandleLeft(), 70);
}

TEST_F(EditorControlsTest, HiddenGreyedAndPlainControlsAndTheMouse) {
  TestStrip strip(40, 2);
  auto* knob = new IKnobMultiControl(&plug, 0, 0, 0, strip.strip);
  auto* picture = new IBitmapControl(&plug, 0, 0, -1, strip.strip);
  auto* label = new ITextControl(&plug, IntRect{0, 0, 40, 16}, TextStyle{}, "label");
  auto* cover = new ISwitchControl(&plug, 0, 0, -1, strip.strip);
  graphics->AddControl(knob);
  graphics->AddControl(picture);
  graphics->AddControl(label);
  const int coverIndex = graphics->AddControl(cover);
  // A button on top takes the press; hidden or greyed, it lets the press through, and the
  // plain picture and label let it through to the knob.
  EXPECT_EQ(graphics->ControlIndexAt(10, 10), coverIndex);
  cover->SetHidden(true);
  EXPECT_EQ(graphics->ControlIndexAt(10, 10), 0);
  cover->SetHidden(false);
  cover->SetGrayed(true);
  EXPECT_EQ(graphics->ControlIndexAt(10, 10), 0);
  knob->SetTooltip("knob");
  cover->SetTooltip("cover");
  cover->SetHidden(true);
  // With the cover hidden, its tip is passed over for the knob's. At (100, 90) no control lies
  // under the pointer.
  EXPECT_STREQ(graphics->TooltipAt(10, 10), "knob");
  EXPECT_EQ(graphics->TooltipAt(100, 90), nullptr);
}

TEST_F(EditorControlsTest, HiddenIsNotPaintedGreyedPaintsAtAQuarter) {
  const SharedBitmap white(LiceBitmap(10, 10, MakePixel(255, 200, 200, 200)));
  BitmapStrip strip{&white, 10, 10, 1};
  // The back picture is opaque grey 200, copied as is; the black front lies over it at the same
  // place.
  auto* back = new IBitmapControl(&plug, 0, 0, -1, strip, BlendMode{kBlendCopy, 1.0f});
  const SharedBitmap black(LiceBitmap(10, 10, MakePixel(255, 0, 0, 0)));
  auto* front = new IBitmapControl(&plug, 0, 0, -1, BitmapStrip{&black, 10, 10, 1});
  graphics->AddControl(back);
  graphics->AddControl(front);
  graphics->Redraw();
  EXPECT_EQ(graphics->Surface().GetPixel(5, 5), MakePixel(255, 0, 0, 0));
  front->SetGrayed(true);
  graphics->Redraw();
  // Greyed, the black front is drawn at a quarter over the grey 200: 200 x 0.75 + 0 x 0.25 = 150.
  EXPECT_NEAR(PixelRed(graphics->Surface().GetPixel(5, 5)), 150, 1);  // 200 x 0.75
  front->SetGrayed(false);
  front->SetHidden(true);
  graphics->Redraw();
  EXPECT_EQ(graphics->Surface().GetPixel(5, 5), MakePixel(255, 200, 200, 200));
}

TEST_F(EditorControlsTest, RedrawRepaintsOnlyTheUnionOfMarkedControlsInListOrder) {
  TestStrip a(20, 2), b(20, 2);
  auto* first = new IBitmapControl(&plug, 0, 0, -1, a.strip);
  auto* second = new IBitmapControl(&plug, 10, 0, -1, b.strip);
  auto* far = new IBitmapControl(&plug, 150, 50, -1, a.strip);
  graphics->AddControl(first);
  graphics->AddControl(second);
  graphics->AddControl(far);
  EXPECT_EQ(graphics->Redraw(), graphics->Bounds());  // the first redraw paints everything
  EXPECT_TRUE(graphics->Redraw().IsEmpty());
  first->SetValue(1.0);
  first->MarkChanged();
  // Only the first control's rectangle is repainted after its change to frame 1, grey 20.
  EXPECT_EQ(graphics->Redraw(), (IntRect{0, 0, 20, 20}));
  // The overlap keeps the later control on top; the far control was not repainted.
  EXPECT_EQ(PixelRed(graphics->Surface().GetPixel(5, 5)), 20);
  // At x 15 the second control (frame 0, grey 10) is painted again over the first, since it comes
  // later in the list.
  EXPECT_EQ(PixelRed(graphics->Surface().GetPixel(15, 5)), 10);
  second->MarkChanged();
  far->MarkChanged();
  // The union runs from the second control's left edge (10, 0) to the far control's corner (170,
  // 70).
  EXPECT_EQ(graphics->Redraw(), (IntRect{10, 0, 170, 70}));
  graphics->SetAllControlsDirty();
  EXPECT_EQ(graphics->Redraw(), graphics->Bounds());
}

TEST_F(EditorControlsTest, TextIsRewrittenOnlyWhenItDiffersAndRunsOverItsRectangle) {
  TextStyle style;
  style.Alignment = kTextAlignLeft;
  style.Color = ArgbColor{255, 255, 255, 255};
  style.Size = 13;
  const SharedBitmap black(LiceBitmap(200, 100, MakePixel(255, 0, 0, 0)));
  graphics->AddControl(new IBitmapControl(&plug, 0, 0, -1, BitmapStrip{&black, 200, 100, 1}));
  auto* text = new ITextControl(&plug, IntRect{10, 10, 30, 26}, style, "a rather long text");
  graphics->AddControl(text);
  graphics->Redraw();
  // The same text reports no change and leaves the control unmarked.
  EXPECT_FALSE(text->SetTextFromPlug("a rather long text"));
  EXPECT_FALSE(text->IsDirty());
  // Drawn beyond its 20-pixel rectangle, clipped only by the window.
  int lit = 0;
  // Counts bright pixels from x 40, well past the rectangle's right edge at 30, in the text's
  // rows.
  for (int x = 40; x < 200; ++x)
    for (int y = 10; y < 26; ++y) lit += PixelRed(graphics->Surface().GetPixel(x, y)) > 128;
  EXPECT_GT(lit, 20);
  EXPECT_GT(text->PaintBounds().Right, 60);
  EXPECT_TRUE(text->SetTextFromPlug("x"));
  EXPECT_TRUE(text->IsDirty());
  // The repaint covers where the long text was, so nothing of it stays.
  EXPECT_GT(graphics->Redraw().Right, 60);
  lit = 0;
  for (int x = 40; x < 200; ++x)
    for (int y = 10; y < 26; ++y) lit += PixelRed(graphics->Surface().GetPixel(x, y)) > 128;
  EXPECT_EQ(lit, 0);
  // Two lines, the second below the first.
  EXPECT_TRUE(text->SetTextFromPlug("top\nbottom"));
  graphics->Redraw();
  int below = 0;
  // Rows 26 to 44 lie below the rectangle, where the second line is expected.
  for (int x = 10; x < 60; ++x)
    for (int y = 26; y < 44; ++y) below += PixelRed(graphics->Surface().GetPixel(x, y)) > 128;
  EXPECT_GT(below, 10);
}

TEST_F(EditorControlsTest, CaptionShowsDisplayTextBlankAndLabel) {
  auto* caption = new ICaptionControl(&plug, IntRect{0, 0, 60, 16}, 0, TextStyle{}, true);
  auto* bare = new ICaptionControl(&plug, IntRect{0, 20, 60, 36}, 1, TextStyle{}, false);
  graphics->AddControl(caption);
  graphics->AddControl(bare);
  // Host values are normalised, so 0.5 on parameter 1 (range 0..2) shows as 1.0. The caption built
  // with true adds the unit after the value, and the bare one shows the value alone.
  plug.SetParamFromHost(0, 0.25);
  plug.SetParamFromHost(1, 0.5);
  char text[64];
  caption->FormatCaption(text, sizeof text);
  EXPECT_STREQ(text, "0.25 Hz");
  bare->FormatCaption(text, sizeof text);
  EXPECT_STREQ(text, "1.0");
}

TEST_F(EditorControlsTest, InstalledPopupsAnswerLaterAndWithoutPopupsNothingIsChosen) {
  auto makeMenu = [] {
    auto menu = std::make_unique<ContextMenu>(2);
    menu->AddItem("Sine");
    menu->AddSeparator();
    menu->AddItem("Saw", true);
    return menu;
  };
  // Items are numbered from 1 in two digits by position, the separator included, so the item at
  // index 2 is "03: Saw".
  EXPECT_EQ(makeMenu()->DisplayText(0), "01: Sine");
  EXPECT_EQ(makeMenu()->DisplayText(2), "03: Saw");

  // A service that keeps the menu and answers when the test says so.
  struct Later : EditorPopups {
    std::unique_ptr<ContextMenu> menu;
    MenuChoice chosen;
    void ShowContextMenu(std::unique_ptr<ContextMenu> m, const IntRect&, MenuChoice c) override {
      menu = std::move(m);
      chosen = std::move(c);
    }
    void ShowTextEntry(IControl*, const TextStyle&, const IntRect&, const char*, int) override {}
    FileChoice fileChosen;
    bool AskForFile(int, const char*, const char*, const FileChoice& c) override {
      fileChosen = c;
      return true;
    }
    bool OpenWebPage(const char*) override { return true; }
  } later;
  // With this service installed, the editor hands it the menu and the answer callbacks instead of
  // answering by itself.
  graphics->SetPopups(&later);
  std::vector<int> answers;
  graphics->ShowContextMenu(makeMenu(), IntRect{}, [&](int position) { answers.push_back(position); });
  ASSERT_NE(later.menu, nullptr);
  EXPECT_TRUE(answers.empty()) << "the call must return before the user chooses";
  later.chosen(2);
  later.chosen(7);  // not an item: never reaches the caller
  EXPECT_EQ(answers, (std::vector<int>{2}));
  std::string file = "none";
  graphics->AskForFile(0, "", "csv", [&](const std::string& path) { file = path; });
  EXPECT_EQ(file, "none") << "the call must return before the user chooses";
  // The callback was handed on without running; only calling it delivers the path.
  ASSERT_TRUE(later.fileChosen);
  later.fileChosen("/tmp/a.csv");
  EXPECT_EQ(file, "/tmp/a.csv");

  graphics->SetPopups(nullptr);
  graphics->ShowContextMenu(makeMenu(), IntRect{}, [&](int position) { answers.push_back(position); });
  // With no popups installed the menu gets no answer, so `answers` keeps its single 2.
  EXPECT_EQ(answers.size(), 1u);
  // With neither a desktop dialog nor popups for an entry field: "cancelled" at once.
  graphics->Files().SetDialog(nullptr);
  graphics->AskForFile(0, "", "csv", [&](const std::string& path) { file = path; });
  // The callback runs at once with an empty path, which stands for "cancelled".
  EXPECT_EQ(file, "");
  EXPECT_FALSE(graphics->OpenWebPage("https://example.invalid/"));
}

TEST(SharedTextTest, AReaderNeverSeesHalfOfTwoTexts) {
  SharedText text("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
  std::atomic<bool> done{false};
  // The writer alternates 64 'a's and 16 'b's 20000 times while the main thread keeps reading.
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i)
      text.Set(i % 2 ? "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa" : "bbbbbbbbbbbbbbbb");
    done = true;
  });
  int torn = 0;
  char copy[SharedText::kCapacity];
  while (!done) {
    const std::size_t n = text.Get(copy, sizeof copy);
    // A copy counts as torn if any character differs from its first one or its length is neither
    // 64 nor 16.
    for (std::size_t i = 1; i < n; ++i) torn += copy[i] != copy[0];
    torn += n != 64 && n != 16;
  }
  writer.join();
  EXPECT_EQ(torn, 0);
  // The writer's last pass, i = 19999, is odd and wrote the 64 'a's, so setting the same text
  // again reports no change.
  EXPECT_FALSE(text.Set("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"));
}
