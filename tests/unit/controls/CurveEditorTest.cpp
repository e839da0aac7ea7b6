// The curve editor and its preview: strokes into the edit buffer and onto both distortion
// curves, the right-button menu, and the drawn curves staying inside their views.
#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "base/ParameterIds.h"
#include "editor/controls/IQhCurve.h"
#include "editor/controls/IQhCurve2.h"
#include "editor/controls/IQhRestoreCurveButton.h"
#include "tests/unit/controls/ControlRig.h"

namespace P = ParameterIndex;

namespace {

using controls_test::ControlRig;

// The editor is 128 by 128 pixels, one column per edit-buffer entry. The preview is 120 by 36.
constexpr IntRect kEditorRect{837, 391, 965, 519};
constexpr IntRect kPreviewRect{653, 390, 773, 426};

class CurveEditorTest : public ControlRig {
 protected:
  void SetUp() override {
    ControlRig::SetUp();
    view = new IQhCurve2(plug.get(), kEditorRect, plug->EditorSide().DistortionCurveDisplay, plug->EditorSide().ShaperCurveDisplay, 128);
    preview = new IQhCurve2(plug.get(), kPreviewRect, plug->EditorSide().DistortionSineDisplay, plug->EditorSide().ShaperSineDisplay, 120);
    // Linking makes a change in the editor mark the preview for redraw as well.
    view->SetLinkedView(preview);
    Place(view);
    Place(preview);
    plug->EditorSide().CurveEditorView = view;
    plug->EditorSide().CurvePreviewView = preview;
    plug->RefreshCurveEditorFromDistortion();
  }
  // Copies the current curve's points, 512 as the tests show, from one of the two stages: the
  // display copy the editor paints and the audio copy the blocks play.
  std::vector<double> Curve(DistortionStage& stage) {
    const DistortionCurve* c = stage.DistortionUnit().CurrentCurve();
    return std::vector<double>(c->Points(), c->Points() + c->PointCount());
  }
  std::vector<double> DisplayCurve() { return Curve(plug->DisplayDistortionStage()); }
  std::vector<double> AudioCurve() { return Curve(plug->AudioDistortionStage()); }

  IQhCurve2* view = nullptr;
  IQhCurve2* preview = nullptr;
};

TEST_F(CurveEditorTest, AStrokeReshapesBothCurvesAndAPlainClickChangesNothing) {
  const std::vector<double> linear = DisplayCurve();
  // A click where the buffer already holds the pointer's value changes no entry.
  const int column = 64;
  const double held = view->EditBuffer()[column];
  // Value v sits at row (v/2 + 0.5) * 128, so 0 is row 64 and the top row is -1; this picks the
  // row for the buffer's own value.
  const int y = kEditorRect.Top + static_cast<int>(std::lround((held / 2.0 + 0.5) * kEditorRect.Height()));
  // The entry is then set to that row's exact value, 2 * (row/128 - 0.5), so rounding cannot make
  // the click differ from it.
  view->EditBuffer()[column] = 2.0 * ((y - kEditorRect.Top) / 128.0 - 0.5);
  Press(kEditorRect.Left + column, y);
  Release(kEditorRect.Left + column, y);
  EXPECT_FALSE(view->IsEdited());
  // While inactive, the paint is where edits are applied, so the curve must still be linear after
  // it.
  g->Redraw();
  EXPECT_EQ(DisplayCurve(), linear);

  // A stroke across the top of the view pushes the middle of the curve up to +1.
  Press(kEditorRect.Left + 40, kEditorRect.Top);
  // The top row is -1 in the buffer, yet curve point 256 (column 64 times 4) becomes +1: the
  // buffer holds the curve negated.
  for (int x = 41; x <= 90; ++x) Drag(kEditorRect.Left + x, kEditorRect.Top);
  Release(kEditorRect.Left + 90, kEditorRect.Top);
  EXPECT_TRUE(view->IsEdited());
  EXPECT_TRUE(preview->IsDirty()) << "the linked preview is redrawn with the editor";
  g->Redraw();  // inactive: the paint applies the stroke
  EXPECT_FALSE(view->IsEdited());
  const std::vector<double> drawn = DisplayCurve();
  EXPECT_NEAR(drawn[256], 1.0, 1e-9);
  // Point 0 lies outside the stroke, so it stays near its linear value.
  EXPECT_NEAR(drawn[0], linear[0], 0.05);
  EXPECT_EQ(AudioCurve(), drawn) << "what plays is what the editor shows";
}

TEST_F(CurveEditorTest, MiddleButtonChangesNothingAndAStrokeInThePreviewReappliesTheEditor) {
  const std::vector<double> linear = DisplayCurve();
  const std::vector<double> buffer = view->EditBuffer();
  MouseState middle;
  middle.Middle = true;
  // Redrawing first means the dirty flag checked below comes from the middle press alone.
  g->Redraw();
  Press(kEditorRect.Left + 50, kEditorRect.Top + 3, middle);
  Release(kEditorRect.Left + 50, kEditorRect.Top + 3);
  EXPECT_EQ(view->EditBuffer(), buffer);
  EXPECT_FALSE(view->IsEdited());
  EXPECT_TRUE(view->IsDirty()) << "but it redraws";
  EXPECT_EQ(view->FrontSelector(), 0);

  // The editor's buffer holds a shape the curve does not have yet; drawing in the preview
  // applies the editor's buffer, not the preview's.
  for (std::size_t c = 0; c < view->EditBuffer().size(); ++c) view->EditBuffer()[c] = -0.5;
  Press(kPreviewRect.Left + 60, kPreviewRect.Top + 2);
  Release(kPreviewRect.Left + 60, kPreviewRect.Top + 2);
  g->Redraw();
  // The buffer's -0.5 becomes +0.5 on all 512 points, the sign flipped as in every step from
  // buffer to curve.
  EXPECT_EQ(DisplayCurve(), std::vector<double>(512, 0.5));
  EXPECT_EQ(AudioCurve(), DisplayCurve());
}

TEST_F(CurveEditorTest, DragFillsTheColumnsItJumpedOverAheadOfThePointer) {
  std::vector<double>& b = view->EditBuffer();
  const std::vector<double> before = b;
  // 2 * (32/128 - 0.5) = -0.5.
  const int y = kEditorRect.Top + 32;  // value -0.5
  Press(kEditorRect.Left + 10, y);
  Drag(kEditorRect.Left + 15, y);  // dx = 5 at column 15
  // Column 14, just behind the pointer, gets a 0.3/0.7 blend of old and new. Columns 15 to 20 are
  // the pointer's column and the five ahead of it for dx = 5, and they take the value outright.
  // Columns 11 to 13 are left alone.
  EXPECT_DOUBLE_EQ(b[14], 0.3 * before[14] + 0.7 * -0.5);
  for (int c = 15; c <= 20; ++c) EXPECT_DOUBLE_EQ(b[static_cast<std::size_t>(c)], -0.5) << c;
  for (int c = 11; c <= 13; ++c) EXPECT_DOUBLE_EQ(b[static_cast<std::size_t>(c)], before[static_cast<std::size_t>(c)]) << c;
  // Fast to the left: never fills column 0.
  Drag(kEditorRect.Left + 3, kEditorRect.Top + 96);  // value +0.5, dx = -12
  for (int c = 1; c <= 3; ++c) EXPECT_DOUBLE_EQ(b[static_cast<std::size_t>(c)], 0.5) << c;
  EXPECT_DOUBLE_EQ(b[0], before[0]);
  Release(kEditorRect.Left + 3, kEditorRect.Top + 96);
}

TEST_F(CurveEditorTest, WhileActiveAStrokeWaitsForTheNextBlockEvenWithEveryEffectBypassed) {
  plug->SetActive(true);
  // Even with every effect bypassed, the block must still take the stroke.
  plug->SetParamFromHost(P::kBypassAllEffects, 1.0);  // bypass all effects
  const std::vector<double> linear = AudioCurve();
  Press(kEditorRect.Left + 60, kEditorRect.Top);
  Release(kEditorRect.Left + 60, kEditorRect.Top);
  // While active, the paint leaves both curves as they were; the edit stays pending until a block
  // runs.
  g->Redraw();
  EXPECT_EQ(AudioCurve(), linear) << "the editor does not write the curves while the plug-in runs";
  EXPECT_TRUE(view->IsEdited());
  // A single 64-frame block takes the pending stroke and writes both copies.
  Render(64);
  EXPECT_FALSE(view->IsEdited()) << "the block took the stroke";
  EXPECT_NE(AudioCurve(), linear);
  EXPECT_EQ(DisplayCurve(), AudioCurve());
}

TEST_F(CurveEditorTest, MenuChoicesApplyAtOnceWhileInactiveAndTheLastRequestWhileActive) {
  DrawnPopups& popups = g->Drawn();
  Press(kEditorRect.Left + 5, kEditorRect.Top + 5, Right());
  Release(kEditorRect.Left + 5, kEditorRect.Top + 5);
  ASSERT_NE(popups.OpenMenu(), nullptr);
  const ContextMenu& menu = *popups.OpenMenu();
  ASSERT_EQ(menu.NItems(), 8);
  EXPECT_EQ(menu.DisplayText(0), "Restore Curve");
  EXPECT_TRUE(menu.GetItem(5)->Separator);
  EXPECT_EQ(menu.DisplayText(7), "Export Curve to CSV");
  // Dismissed: nothing changes.
  const std::vector<double> linear = DisplayCurve();
  // Escape closes the menu without a choice.
  EXPECT_TRUE(popups.PressKey(EditorKey::kEscape));
  EXPECT_EQ(popups.OpenMenu(), nullptr);
  EXPECT_EQ(DisplayCurve(), linear);

  // Noise, then smoothing: applied at once to both copies, and the editor follows the curve.
  view->MenuChosen(IQhCurve2::kMenuAddNoise);
  const std::vector<double> noisy = DisplayCurve();
  EXPECT_NE(noisy, linear);
  EXPECT_EQ(AudioCurve(), noisy);
  // The buffer follows the curve at a quarter of its resolution with the sign flipped: column 40
  // holds minus point 160.
  EXPECT_DOUBLE_EQ(view->EditBuffer()[40], -noisy[160]);
  Press(kEditorRect.Left + 5, kEditorRect.Top + 5, Right());
  Release(kEditorRect.Left + 5, kEditorRect.Top + 5);
  // Choosing from the open menu must act like MenuChosen, applying the smoothing at once while
  // inactive.
  ASSERT_TRUE(popups.ChooseItem(IQhCurve2::kMenuSmooth));
  const std::vector<double> smooth = DisplayCurve();
  EXPECT_NE(smooth, noisy);

  // Active: two choices before a block give one operation, the later one.
  plug->SetActive(true);
  // While active, choices are only recorded and the later one replaces the earlier, so the block
  // resets to linear, the noise never applies, and the pending operation is cleared.
  view->MenuChosen(IQhCurve2::kMenuAddNoise);
  view->MenuChosen(IQhCurve2::kMenuResetLinear);
  EXPECT_EQ(DisplayCurve(), smooth);
  Render(64);
  EXPECT_EQ(DisplayCurve(), linear);
  EXPECT_EQ(AudioCurve(), linear);
  EXPECT_EQ(plug->EditorSide().PendingCurveOperation.load(), KromVeltoEditorSide::kPendingCurveNone);
}

TEST_F(CurveEditorTest, ImportTakesOnlyAWholeCsvFileAndRestoreBringsTheFactoryCurveBack) {
  // These popups answer a file request at once with path and report it shown; menus and text entry
  // do nothing.
  struct Files : EditorPopups {
    std::string path;
    void ShowContextMenu(std::unique_ptr<ContextMenu>, const IntRect&, MenuChoice) override {}
    void ShowTextEntry(IControl*, const TextStyle&, const IntRect&, const char*, int) override {}
    bool AskForFile(int, const char*, const char*, const FileChoice& chosen) override {
      chosen(path);
      return true;
    }
    bool OpenWebPage(const char*) override { return false; }
  } files;
  g->SetPopups(&files);
  const std::string dir = ::testing::TempDir();
  // Writes values copies of v separated by commas, with no trailing comma or newline.
  const auto write = [](const std::string& path, int values, double v) {
    std::ofstream out(path);
    for (int i = 0; i < values; ++i) out << (i ? "," : "") << v;
  };
  write(dir + "half.csv", 511, 0.25);
  write(dir + "whole.txt", 512, 0.25);
  write(dir + "whole.csv", 512, 0.25);
  const std::vector<double> linear = DisplayCurve();
  // A file of 511 values, a .txt file and a file that does not exist each leave the curve linear.
  for (const char* name : {"half.csv", "whole.txt", "missing.csv"}) {
    files.path = dir + name;
    view->MenuChosen(IQhCurve2::kMenuImportCsv);
    EXPECT_EQ(DisplayCurve(), linear) << name;
  }
  files.path = dir + "whole.csv";
  view->MenuChosen(IQhCurve2::kMenuImportCsv);
  EXPECT_EQ(DisplayCurve(), std::vector<double>(512, 0.25));
  EXPECT_EQ(AudioCurve(), DisplayCurve());
  // A flat curve of 0.25 gives buffer entries of -0.25.
  EXPECT_DOUBLE_EQ(view->EditBuffer()[10], -0.25);

  auto* restore = Place(new IQhRestoreCurveButton(plug.get(), 779, 429, Bitmap(1323, 2)));
  Press(780, 430);
  EXPECT_DOUBLE_EQ(restore->GetValue(), 1.0);
  // The button reads 1 while held and 0 after release, and the curve is back to the starting
  // linear shape.
  Release(780, 430);
  EXPECT_DOUBLE_EQ(restore->GetValue(), 0.0);
  EXPECT_EQ(DisplayCurve(), linear);
  // files lives on this function's stack, so the editor must not keep pointing at it after the
  // return.
  g->SetPopups(&g->Drawn());
}

TEST_F(CurveEditorTest, CurvesStayInsideTheirViews) {
  // An envelope preview whose scale puts value 0 one row below the view draws it on its last
  // row, and nothing lands below.
  std::array<double, 16> zeros{};
  const IntRect r{100, 100, 140, 141};
  auto* curve = Place(new IQhCurve(plug.get(), r, zeros.data(), 16));
  curve->SetScale(41.0);
  curve->SetCentre(41.0);
  // The eight rows under the view are grabbed with the curve hidden and again with it shown; any
  // pixel the curve drew there would differ.
  const IntRect below{90, r.Bottom, 150, r.Bottom + 8};
  curve->SetHidden(true);
  g->PaintArea(IntRect{90, 90, 150, 150});
  const std::vector<uint32_t> without = Grab(below);
  curve->SetHidden(false);
  g->PaintArea(IntRect{90, 90, 150, 150});
  // The point on the last row, 140, is drawn white.
  EXPECT_EQ(Pixel(120, r.Bottom - 1), MakePixel(255, 255, 255, 255));
  EXPECT_EQ(Changed(without, below), 0);

  // Strokes far above the view store values beyond -1; the curve itself is clamped and drawn
  // inside the view.
  Press(kEditorRect.Left + 20, kEditorRect.Top + 1);
  // Row Top - 300 is 2 * (-300/128 - 0.5) = -5.6875 in the buffer.
  for (int x = 21; x < 100; ++x) Drag(kEditorRect.Left + x, kEditorRect.Top - 300);
  Release(kEditorRect.Left + 100, kEditorRect.Top - 300);
  EXPECT_LT(view->EditBuffer()[50], -1.0);
  // The six rows above the editor, four pixels wider on each side, are grabbed after a full
  // redraw; repainting the editor alone must leave them unchanged.
  const IntRect above{kEditorRect.Left - 4, kEditorRect.Top - 6, kEditorRect.Right + 4, kEditorRect.Top};
  g->Redraw();
  const std::vector<uint32_t> before = Grab(above);
  g->PaintArea(kEditorRect);
  // Every curve point stays within 1 in magnitude, though the buffer holds about -5.7.
  for (double p : DisplayCurve()) EXPECT_LE(std::fabs(p), 1.0);
  EXPECT_EQ(Changed(before, above), 0);
}

}  // namespace
