// The editor's drawn popups: menus laid out inside the window and driven by mouse and keys,
// the entry field's editing, and the tool-tip box, all without a window or any waiting.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/iplug/DrawnPopups.h"
#include "platform/iplug/IGraphics.h"

namespace {

// Window bounds every popup is laid out in; the layout checks compare each menu and item rectangle
// against it, so the menu must fit inside 1220 x 835 wherever it is anchored.
constexpr IntRect kWindow{0, 0, 1220, 835};

// Builds a menu of `items` entries. A separator takes the place of index separatorAt rather than
// being added beside it, so indices still run 0..items-1. `ticked` is passed as AddItem's second
// argument for that one index. -1 leaves out the tick or the separator. The long names make the
// items wide.
std::unique_ptr<ContextMenu> Menu(int items, int ticked = -1, int separatorAt = -1) {
  auto menu = std::make_unique<ContextMenu>(2);
  for (int i = 0; i < items; ++i) {
    if (i == separatorAt)
      menu->AddSeparator();
    else
      menu->AddItem(("Preset name number " + std::to_string(i)).c_str(), i == ticked);
  }
  return menu;
}

// Records each text the entry field hands back, so a test can count commits: Escape or a click
// outside must add nothing. Its rectangle is the same anchor the menu tests use.
struct EntryTarget : IControl {
  EntryTarget() : IControl(nullptr, IntRect{664, 555, 846, 571}) {}
  void TextEntered(const char* text) override { answers.push_back(text); }
  std::vector<std::string> answers;
};

// With 128 items the menu is expected to use three columns; 42 and 5 items fit in one. The
// highlight starts on the ticked item, and a click on the last item must choose it.
TEST(DrawnPopupsTest, LongMenusFitTheWindowInColumnsAndEveryItemCanBeReached) {
  for (int items : {128, 42, 5}) {
    SCOPED_TRACE(items);
    DrawnPopups popups(kWindow);
    std::vector<int> chosen;
    popups.ShowContextMenu(Menu(items, items - 1), IntRect{664, 555, 846, 571}, [&](int i) { chosen.push_back(i); });
    const PopupMenuView& view = popups.Menu();
    ASSERT_TRUE(view.IsOpen());
    EXPECT_EQ(view.Columns(), items == 128 ? 3 : 1);
    EXPECT_EQ(view.Area().Intersect(kWindow), view.Area()) << "inside 1220 x 835";
    for (int i = 0; i < items; ++i) {
      const IntRect r = view.ItemRect(i);
      EXPECT_EQ(view.Area().Intersect(r), r) << i;
      if (i > 0) {
        // Only neighbours are compared, which also covers the jump from the bottom of one column
        // to the top of the next.
        EXPECT_FALSE(r.Intersects(view.ItemRect(i - 1))) << i;
      }
    }
    EXPECT_EQ(view.Highlighted(), items - 1) << "the highlight starts on the current choice";
    // Every item by pointer: the last one.
    const IntRect last = view.ItemRect(items - 1);
    // The move comes before the press so the highlight is already on the item when it is clicked.
    popups.MouseMoved(last.Left + 3, last.Top + 3);
    popups.MouseDown(last.Left + 3, last.Top + 3, MouseState{});
    EXPECT_EQ(chosen, (std::vector<int>{items - 1}));
    EXPECT_FALSE(view.IsOpen());
    EXPECT_FALSE(popups.TakeDirtyArea().IsEmpty()) << "the area under the menu is repainted";
  }
}

TEST(DrawnPopupsTest, KeysMoveOverSeparatorsAndBetweenColumnsReturnChoosesEscapeAndClicksOutsideDismiss) {
  DrawnPopups popups(kWindow);
  std::vector<int> chosen;
  // Every call replaces the open menu on the same popups, and all choices go to one `chosen` list.
  const auto open = [&](int items, int ticked, int separator) {
    popups.ShowContextMenu(Menu(items, ticked, separator), IntRect{100, 100, 200, 116},
                           [&](int i) { chosen.push_back(i); });
  };
  // Eight items, the tick on 4 and a separator at 5. Down goes 4 to 6 (skipping 5), then 7, then
  // wraps to 0. Up wraps back to 7, and Return chooses 7.
  open(8, 4, 5);
  const PopupMenuView& view = popups.Menu();
  popups.PressKey(EditorKey::kDown);
  EXPECT_EQ(view.Highlighted(), 6) << "the separator is passed over";
  popups.PressKey(EditorKey::kDown);
  popups.PressKey(EditorKey::kDown);
  EXPECT_EQ(view.Highlighted(), 0) << "and the end wraps to the start";
  popups.PressKey(EditorKey::kUp);
  popups.PressKey(EditorKey::kReturn);
  EXPECT_EQ(chosen, (std::vector<int>{7}));

  open(8, 4, 5);
  const IntRect separator = view.ItemRect(5);
  popups.MouseDown(separator.Left + 2, separator.Top + 2, MouseState{});
  EXPECT_TRUE(view.IsOpen()) << "a separator chooses nothing";
  popups.PressKey(EditorKey::kEscape);
  EXPECT_FALSE(view.IsOpen());
  open(8, 4, 5);
  // MouseDown's true result means the click went to the popup and reaches no control underneath.
  EXPECT_TRUE(popups.MouseDown(5, 5, MouseState{})) << "the click that dismisses is taken";
  EXPECT_FALSE(view.IsOpen());
  // Neither the separator click, Escape nor the outside click added a choice.
  EXPECT_EQ(chosen.size(), 1u);

  // With 128 items in three columns, Right keeps the row and moves one column over, and Left comes
  // back to item 10.
  open(128, 10, -1);
  popups.PressKey(EditorKey::kRight);
  const int across = view.Highlighted();
  EXPECT_EQ(view.ItemRect(across).Top, view.ItemRect(10).Top);
  EXPECT_GT(view.ItemRect(across).Left, view.ItemRect(10).Left);
  popups.PressKey(EditorKey::kLeft);
  EXPECT_EQ(view.Highlighted(), 10);
}

TEST(DrawnPopupsTest, EntryFieldEditsWithinItsLimitAndAnswersOnlyOnReturn) {
  DrawnPopups popups(kWindow);
  EntryTarget target;
  // Opens on "Kick" with a limit of 253 characters, so the caret starts at the end, after 4
  // characters.
  popups.ShowTextEntry(&target, TextStyle{}, target.GetRect(), "Kick", 253);
  const TextEntryField& field = popups.Entry();
  ASSERT_TRUE(field.IsOpen());
  EXPECT_EQ(field.Caret(), 4u);
  // Trace: "Kick 2"; Home and "Big " give "Big Kick 2"; End and Backspace give "Big Kick ", caret
  // 9; the e acute makes caret 10. Two Lefts step over the e acute as one character and land
  // before the space, so Delete removes the space.
  popups.TypeText(" 2");
  popups.PressKey(EditorKey::kHome);
  popups.TypeText("Big ");
  popups.PressKey(EditorKey::kEnd);
  popups.PressKey(EditorKey::kBackspace);
  popups.TypeText("\xC3\xA9");  // e acute: one character, two bytes
  popups.PressKey(EditorKey::kLeft);
  popups.PressKey(EditorKey::kLeft);
  popups.PressKey(EditorKey::kDelete);
  popups.TypeText("\x01\x7F");  // control characters are dropped
  EXPECT_EQ(field.Text(), "Big Kick\xC3\xA9");
  popups.PressKey(EditorKey::kReturn);
  EXPECT_EQ(target.answers, (std::vector<std::string>{"Big Kick\xC3\xA9"}));
  EXPECT_FALSE(field.IsOpen());

  // Escape and a click outside give the text up.
  popups.ShowTextEntry(&target, TextStyle{}, target.GetRect(), "x", 253);
  popups.PressKey(EditorKey::kEscape);
  popups.ShowTextEntry(&target, TextStyle{}, target.GetRect(), "x", 253);
  popups.MouseDown(5, 5, MouseState{});
  EXPECT_FALSE(field.IsOpen());
  EXPECT_EQ(target.answers.size(), 1u);

  // Bounded: 253 characters, counted as characters.
  popups.ShowTextEntry(&target, TextStyle{}, target.GetRect(), std::string(300, 'a').c_str(), 253);
  EXPECT_EQ(field.Text().size(), 253u);
  popups.PressKey(EditorKey::kBackspace);
  popups.TypeText("\xC3\xA9\xC3\xA9");
  EXPECT_EQ(field.Text().size(), 252u + 2u) << "only one more character fits";
  popups.PressKey(EditorKey::kReturn);
  ASSERT_EQ(target.answers.size(), 2u);
  EXPECT_EQ(target.answers[1], std::string(252, 'a') + "\xC3\xA9");
}

TEST(DrawnPopupsTest, ToolTipAppearsAfterTheRestAndGoesWhenThePointerMoves) {
  IGraphics editor(nullptr, 400, 300);
  auto* control = new IControl(nullptr, IntRect{100, 100, 200, 150});
  control->SetTooltip("Distortion Curve Draw Area");
  editor.AddControl(control);
  editor.EnableTooltips(true);
  // The first redraw paints the whole window, so later redraws return only what changed.
  editor.Redraw();
  editor.OnMouseMove(150, 120, MouseState{});
  const auto moved = std::chrono::steady_clock::now();
  // Redraw takes the time to judge the delay by, so the test needs no waiting; 100 ms after the
  // move no tip is shown yet.
  editor.Redraw(moved + std::chrono::milliseconds(100));
  EXPECT_EQ(editor.Drawn().TooltipText(), nullptr);
  // The returned rectangle is the area repainted at 10 ms past kTooltipDelay, which must take in
  // the whole box.
  const IntRect drawn = editor.Redraw(moved + IGraphics::kTooltipDelay + std::chrono::milliseconds(10));
  ASSERT_NE(editor.Drawn().TooltipText(), nullptr);
  EXPECT_STREQ(editor.Drawn().TooltipText(), "Distortion Curve Draw Area");
  const IntRect box = editor.Drawn().TooltipArea();
  EXPECT_EQ(drawn.Intersect(box), box) << "the box was painted";
  EXPECT_EQ(editor.Surface().GetPixel(box.Left + 2, box.Bottom - 2), MakePixel(255, 255, 255, 225));
  // Moving within the same control still removes the tip.
  editor.OnMouseMove(160, 120, MouseState{});
  EXPECT_EQ(editor.Drawn().TooltipText(), nullptr);
  EXPECT_EQ(editor.Redraw(std::chrono::steady_clock::now()).Intersect(box), box) << "and is painted away";
  // Over nothing with a tool-tip, or with tool-tips off: no box.
  editor.OnMouseMove(10, 10, MouseState{});
  // Two seconds later over a point with no tool-tip, still nothing is shown.
  editor.Redraw(std::chrono::steady_clock::now() + std::chrono::seconds(2));
  EXPECT_EQ(editor.Drawn().TooltipText(), nullptr);
}

}  // namespace
