// The selector menus: every choice sets its parameter to i/(n - 1) as the host sees it, the
// faces follow the engine, and a dismissed popup changes nothing.
#include <functional>
#include <memory>
#include <string>

#include "base/ParameterIds.h"
#include "editor/controls/IQhDistoPresetMenu.h"
#include "editor/controls/IQhFilterUnitMenu.h"
#include "editor/controls/IQhLfoSignalTypePresetMenu.h"
#include "editor/controls/IQhNoteModePresetMenu.h"
#include "editor/controls/IQhWaveformPresetMenu.h"
#include "effects/Distortion.h"
#include "tests/unit/controls/ControlRig.h"

namespace P = ParameterIndex;
using Row = ParameterIndex::OscillatorRow;

namespace {

using controls_test::ControlRig;

// Every menu is placed at the same rect.
constexpr IntRect kRect{300, 300, 420, 316};
// All four channels zero.
constexpr ArgbColor kClear{0, 0, 0, 0};

// One menu under test: a name for the trace, a factory that makes a new unplaced menu, the host
// parameter it sets, and its item count.
struct MenuCase {
  const char* name;
  std::function<IQhSelectorMenu*(KromVelto*)> make;
  int param;
  int items;
};

// The filter menus differ only in the number passed before the rect. The table pairs 0, 5, 6 and 7
// with the parameter each one sets.
const MenuCase kMenus[] = {
    {"curve type", [](KromVelto* p) { return new IQhDistoPresetMenu(p, kRect, nullptr, kClear); }, P::kDistortionType, 42},
    {"note mode", [](KromVelto* p) { return new IQhNoteModePresetMenu(p, kRect, nullptr, kClear); }, P::kNoteTransposeMode, 10},
    {"osc 1 left filter", [](KromVelto* p) { return new IQhFilterUnitMenu(p, 0, kRect, nullptr, kClear); }, P::OscillatorParameter(0, Row::kFilterTypeLeft), 5},
    {"osc 3 right filter", [](KromVelto* p) { return new IQhFilterUnitMenu(p, 5, kRect, nullptr, kClear); }, P::OscillatorParameter(2, Row::kFilterTypeRight), 5},
    {"filter 1", [](KromVelto* p) { return new IQhFilterUnitMenu(p, 6, kRect, nullptr, kClear); }, P::kFilter1Type, 4},
    {"filter 2", [](KromVelto* p) { return new IQhFilterUnitMenu(p, 7, kRect, nullptr, kClear); }, P::kFilter2Type, 6},
    {"osc 2 waveform", [](KromVelto* p) { return new IQhWaveformPresetMenu(p, 1, kRect, nullptr, kClear); }, P::OscillatorParameter(1, Row::kWaveform), 41},
    {"lfo 3 mode", [](KromVelto* p) { return new IQhLfoSignalTypePresetMenu(p, 2, kRect, nullptr, kClear); }, P::OscillatorParameter(2, Row::kLfoWaveform), 5},
};

class SelectorMenuTest : public ControlRig {
 protected:
  // Opens the menu with a press and answers what it shows.
  const ContextMenu* Open(IQhSelectorMenu* menu) {
    Click(menu);
    // The popup the click left open, or nullptr if none opened.
    return g->Drawn().OpenMenu();
  }
};

TEST_F(SelectorMenuTest, EveryChoiceSetsItsParameterToItsShareOfTheRange) {
  for (const MenuCase& c : kMenus) {
    SCOPED_TRACE(c.name);
    IQhSelectorMenu* menu = Place(c.make(plug.get()));
    EXPECT_EQ(menu->ParamIdx(), -1) << "a menu is not bound: a click starts no host edit";
    // Last, middle, then first item. With 42 items this sets 41/41 = 1.0, 21/41 ≈ 0.512 and 0.
    // Ending on item 0 is what lets the dismiss check expect 0.0.
    for (int item : {c.items - 1, c.items / 2, 0}) {
      const ContextMenu* shown = Open(menu);
      ASSERT_NE(shown, nullptr);
      ASSERT_EQ(shown->NItems(), c.items);
      ASSERT_TRUE(g->Drawn().ChooseItem(item));
      EXPECT_NEAR(HostValue(c.param), item / (c.items - 1.0), 1e-12) << "item " << item;
      // The next popup ticks what was chosen, and only that.
      shown = Open(menu);
      for (int i = 0; i < c.items; ++i) EXPECT_EQ(shown->GetItem(i)->Ticked, i == item) << i;
      // Escape closes the checking popup without choosing.
      g->Drawn().PressKey(EditorKey::kEscape);
    }
    // Dismissed: the parameter stays.
    Open(menu);
    // Down moves only the highlight. Escape then dismisses it, so the parameter stays at the 0.0
    // left by item 0.
    EXPECT_TRUE(g->Drawn().PressKey(EditorKey::kDown));
    EXPECT_TRUE(g->Drawn().PressKey(EditorKey::kEscape));
    EXPECT_DOUBLE_EQ(HostValue(c.param), 0.0);
  }
}

TEST_F(SelectorMenuTest, FacesFollowTheEngine) {
  const auto row = [](int k) { return IntRect{300, 300 + 20 * k, 420, 316 + 20 * k}; };
  auto* curves = Place(new IQhDistoPresetMenu(plug.get(), row(0), nullptr, kClear));
  auto* oscFilter = Place(new IQhFilterUnitMenu(plug.get(), 0, row(1), nullptr, kClear));
  auto* filter1 = Place(new IQhFilterUnitMenu(plug.get(), 6, row(2), nullptr, kClear));
  auto* filter2 = Place(new IQhFilterUnitMenu(plug.get(), 7, row(3), nullptr, kClear));
  auto* wave = Place(new IQhWaveformPresetMenu(plug.get(), 0, row(4), nullptr, kClear));
  plug->SetParamFromHost(P::kDistortionType, 0.0);
  // The face counts from 00, while the popup's items count from 01.
  EXPECT_EQ(curves->CurrentFace(), std::string("00: ") + Quarnholt::CurveTypeName(0));
  EXPECT_EQ(Open(curves)->DisplayText(0), std::string("01: ") + Quarnholt::CurveTypeName(0));
  g->Drawn().PressKey(EditorKey::kEscape);
  // The popup's highlight starts on the current choice: Down then Return picks the next type.
  Open(curves);
  g->Drawn().PressKey(EditorKey::kDown);
  g->Drawn().PressKey(EditorKey::kReturn);
  EXPECT_EQ(curves->CurrentFace(), std::string("01: ") + Quarnholt::CurveTypeName(1));

  Open(oscFilter);
  g->Drawn().ChooseItem(3);
  // Item 3 of 5 sets 3/4 = 0.75.
  EXPECT_DOUBLE_EQ(HostValue(P::OscillatorParameter(0, Row::kFilterTypeLeft)), 0.75);
  EXPECT_EQ(oscFilter->CurrentFace(), "BW HP");
  Open(filter1);
  g->Drawn().ChooseItem(3);
  // Item 3 of 4 is the last one, so it sets 3/3 = 1.0.
  EXPECT_DOUBLE_EQ(HostValue(P::kFilter1Type), 1.0);
  EXPECT_EQ(filter1->CurrentFace(), "RBJ-BS");
  Open(filter2);
  ASSERT_EQ(g->Drawn().OpenMenu()->DisplayText(4), "05: Butterworth BandPass 12dB");
  g->Drawn().ChooseItem(4);
  // Item 4 of 6 sets 4/5 = 0.8.
  EXPECT_DOUBLE_EQ(HostValue(P::kFilter2Type), 0.8);
  EXPECT_EQ(filter2->CurrentFace(), "BW-BP12");

  // 0.0125 × 40 = 0.5, exactly halfway between items 0 and 1, and the expected choice is 1.
  plug->SetParamFromHost(P::OscillatorParameter(0, Row::kWaveform), 0.0125);
  EXPECT_EQ(wave->CurrentChoice(), 1);
  EXPECT_EQ(wave->CurrentFace(), WaveformName(1));

  // Painted: the face of the moment, in the default style when none was given.
  EXPECT_EQ(wave->GetTextStyle().Size, 14);
  EXPECT_EQ(wave->GetTextStyle().Color, (ArgbColor{255, 0, 0, 0}));
  g->Redraw();
  // After painting, the face text shows the same name as the current face.
  EXPECT_STREQ(wave->FaceText(), WaveformName(1));
}

}  // namespace
