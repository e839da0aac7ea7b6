// The preset bar's own controls on a plug-in with its editor, headless: the popup, the rename,
// the steps, the restore and the file buttons, with the editor's questions answered by the test.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/ParameterIds.h"
#include "core/KromVelto.h"
#include "editor/controls/IQhFileSelector.h"
#include "editor/controls/IQhPresetMenu.h"
#include "editor/controls/IQhPresetSwitch.h"
#include "editor/controls/IQhRestorePresetButton.h"
#include "platform/iplug/IGraphicsWin.h"
#include "tests/unit/presets/TempFolder.h"

namespace P = ParameterIndex;
using Row = ParameterIndex::OscillatorRow;

namespace {

// Shared by both preset-menu tests.
constexpr IntRect kMenuRect{664, 555, 846, 571};

// Answers the editor's questions as the test says: the menu item to choose (-1 dismisses),
// the file questions kept until the test answers them.
struct TestPopups : EditorPopups {
  // The index handed back to the menu's callback. With -1 the callback never runs, which acts as a
  // dismissed popup.
  int choose = -1;
  // Texts and tick marks of the last menu shown, copied because the menu itself is destroyed when
  // ShowContextMenu returns.
  std::vector<std::string> menuItems;
  std::vector<bool> ticks;
  // The last text-entry request. The test answers it by calling TextEntered on the control itself.
  IControl* entryControl = nullptr;
  std::string entryText;
  int entryLength = 0;
  // The file callback, held until AnswerFile so the test can inspect the control while it waits.
  EditorPopups::FileChoice pendingFile;
  std::string fileDirectory;
  std::string fileExtensions;
  // Stays -1 until a file is asked for. The tests expect 1 from the save button and 0 from the
  // load button.
  int fileAction = -1;

  // Copies every item and its tick first, then answers synchronously by calling chosen before
  // returning.
  void ShowContextMenu(std::unique_ptr<ContextMenu> menu, const IntRect&, MenuChoice chosen) override {
    menuItems.clear();
    ticks.clear();
    for (int i = 0; i < menu->NItems(); ++i) {
      menuItems.push_back(menu->DisplayText(i));
      ticks.push_back(menu->GetItem(i)->Ticked);
    }
    if (choose >= 0) chosen(choose);
  }
  void ShowTextEntry(IControl* control, const TextStyle&, const IntRect&, const char* initial, int maxLength) override {
    entryControl = control;
    entryText = initial;
    entryLength = maxLength;
  }
  // Stores the question instead of answering it, so the selector stays in kSelecting until
  // AnswerFile runs.
  bool AskForFile(int action, const char* directory, const char* extensions, const FileChoice& chosen) override {
    fileAction = action;
    fileDirectory = directory;
    fileExtensions = extensions;
    pendingFile = chosen;
    return true;
  }
  // No page is opened, and the call reports false.
  bool OpenWebPage(const char*) override { return false; }
  void AnswerFile(const std::string& path) {
    // The callback is moved out and cleared before it runs, so a new question the callback raises
    // is not overwritten. An empty path acts as a cancel.
    EditorPopups::FileChoice chosen = std::move(pendingFile);
    pendingFile = nullptr;
    // ASSERT_TRUE in a helper leaves only this helper; the test continues after a failure.
    ASSERT_TRUE(chosen) << "no file question is open";
    chosen(path);
  }
};

class PresetControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plug = std::make_unique<KromVelto>(nullptr);
    g = plug->Graphics();
    ASSERT_NE(g, nullptr);
    // The popups have to be installed before any control is pressed, or the menus and file buttons
    // have nobody to ask.
    g->SetPopups(&popups);
  }
  void TearDown() override {
    // Detaches the popups from the graphics before the fixture's members are torn down.
    if (g) g->SetPopups(nullptr);
  }
  template <typename Control>
  Control* Place(Control* control) {
    g->AddControl(control);
    return control;
  }
  // A press 2 pixels inside the control's top-left corner, with the left or right button, followed
  // by a release with no button held.
  void Press(const IControl* c, bool right = false) {
    MouseState m;
    m.Left = !right;
    m.Right = right;
    const IntRect r = c->GetRect();
    g->OnMouseDown(r.Left + 2, r.Top + 2, m);
    g->OnMouseUp(r.Left + 2, r.Top + 2, MouseState{});
  }
  // The plug-in's whole saved state as bytes, for exact comparison.
  std::vector<std::uint8_t> State() {
    StateChunk c;
    plug->SaveStateChunk(&c);
    return std::vector<std::uint8_t>(c.Data(), c.Data() + c.Size());
  }
  // The same bytes from a new plug-in that has only selected the preset, meaning the preset as it
  // was never edited.
  std::vector<std::uint8_t> FactoryState(int program) {
    KromVelto fresh(nullptr);
    fresh.SelectPreset(program);
    StateChunk c;
    fresh.SaveStateChunk(&c);
    return std::vector<std::uint8_t>(c.Data(), c.Data() + c.Size());
  }
  // Changes the value and runs the plug-in's change handling, without going through the host.
  void Edit(int index, double value) {
    plug->GetParam(index)->Set(value);
    plug->HandleParamChange(index);
  }
  // Two frames from the given resource.
  BitmapStrip Strip(int resource) { return g->LoadBitmapStrip(resource, "", 2); }

  TestPopups popups;
  std::unique_ptr<KromVelto> plug;
  IGraphicsWin* g = nullptr;
};

}  // namespace

TEST_F(PresetControlsTest, PresetPopupListsEveryPresetAndLoadsTheChosenOne) {
  auto* menu = Place(new IQhPresetMenu(plug.get(), kMenuRect, &plug->EditorSide().LabelTextStyle, ArgbColor{0, 0, 0, 0}));
  // The menu is bound to no parameter.
  EXPECT_EQ(menu->ParamIdx(), -1);
  popups.choose = 17;
  Press(menu);
  // One item for each of the 128 presets, numbered from 01, so index 17 reads 18:.
  ASSERT_EQ(popups.menuItems.size(), 128u);
  EXPECT_EQ(popups.menuItems[0], "01: Basic Bass Drum 1 (soft)");
  EXPECT_EQ(popups.menuItems[17], "18: Mainstream Bass Drum 3");
  EXPECT_TRUE(popups.ticks[0]);
  // Exactly one tick, on the preset current when the popup opened (0).
  EXPECT_EQ(std::count(popups.ticks.begin(), popups.ticks.end(), true), 1);
  EXPECT_EQ(plug->CurrentPresetIndex(), 17);
  EXPECT_EQ(State(), FactoryState(17));
  g->Redraw();
  EXPECT_STREQ(menu->Face(), "18: Mainstream Bass Drum 3");

  // The current one again drops the edits, as the restore button does; a dismissed popup
  // changes nothing.
  Press(menu);
  // The reopened popup ticks preset 17. Choice 17 is still set, so this press reloads it as well.
  EXPECT_TRUE(popups.ticks[17]);
  Edit(4, 0.01);
  popups.choose = -1;
  // A dismissed popup keeps the edit, so the state now differs from the factory preset.
  Press(menu);
  EXPECT_NE(State(), FactoryState(17));
  popups.choose = 17;
  // Choosing the current preset again drops the edit.
  Press(menu);
  EXPECT_EQ(State(), FactoryState(17));
}

TEST_F(PresetControlsTest, RenameTakesTheWholeNameAndStoresTheSound) {
  auto* menu = Place(new IQhPresetMenu(plug.get(), kMenuRect, nullptr, ArgbColor{0, 0, 0, 0}));
  Press(menu, true);
  ASSERT_EQ(popups.entryControl, menu);
  // The entry starts from the bare name, without the number prefix, and allows at most 253
  // characters.
  EXPECT_EQ(popups.entryText, "Basic Bass Drum 1 (soft)");
  EXPECT_EQ(popups.entryLength, 253);

  // "Deep " adds 5 to 248, giving 253 characters.
  const std::string long_name = "Deep " + std::string(248, 'x');  // 253 characters
  Edit(4, 0.123);
  menu->TextEntered(long_name.c_str());
  EXPECT_EQ(plug->GetPreset(0)->Name(), long_name);
  g->Redraw();
  // The face shows the number prefix and only the first 28 characters of the name.
  EXPECT_EQ(std::string(menu->Face()), "01: " + long_name.substr(0, 28));
  // The rename stored the sound as it is: it survives a trip to another preset.
  plug->SelectPreset(5);
  plug->SelectPreset(0);
  // The value stored with the rename comes back exactly, so an exact double comparison is used.
  EXPECT_EQ(plug->GetParam(P::OscillatorParameter(0, Row::kVolume))->Value(), 0.123);

  // Breaks and ';' would break the preset text; an empty name keeps the old one.
  menu->TextEntered("Bass;\r\nLine");
  // ';', '\r' and '\n' each become one space, which is why three spaces appear.
  EXPECT_EQ(plug->GetPreset(0)->Name(), "Bass   Line");
  menu->TextEntered("");
  EXPECT_EQ(plug->GetPreset(0)->Name(), "Bass   Line");
  // Longer than a slot holds: cut to it.
  menu->TextEntered(std::string(400, 'y').c_str());
  // TextEntered is called directly, so the 253 limit of the entry does not apply. 400 characters
  // are cut to the slot's 255.
  EXPECT_EQ(plug->GetPreset(0)->Name().size(), 255u);
}

TEST_F(PresetControlsTest, PreviousAndNextStepWithoutWrapping) {
  auto* previous = Place(new IQhPresetSwitch(plug.get(), 647, 551, Strip(1206), IQhPresetSwitch::kPrevious));
  auto* next = Place(new IQhPresetSwitch(plug.get(), 846, 551, Strip(1207), IQhPresetSwitch::kNext));
  struct Case {
    int from;
    IQhPresetSwitch* button;
    bool right;
    int to;
  };
  // A right press steps by ten. A step that would leave 0..127 does not move at all: 120 stays 120
  // rather than reaching 127, and 5 stays 5. 10 back by ten reaches 0.
  const Case cases[] = {{0, previous, false, 0}, {0, previous, true, 0},  {0, next, false, 1},
                        {1, next, true, 11},     {11, previous, true, 1}, {120, next, true, 120},
                        {127, next, false, 127}, {5, previous, true, 5},  {10, previous, true, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(plug->SelectPreset(c.from));
    Press(c.button, c.right);
    EXPECT_EQ(plug->CurrentPresetIndex(), c.to) << c.from << (c.right ? " by ten" : "");
    // After the release, each button shows its unpressed value 0.0.
    EXPECT_EQ(c.button->GetValue(), 0.0) << "released";
  }
  // The last case ends on preset 0, and stepping never changed a value.
  EXPECT_EQ(State(), FactoryState(0));
  MouseState m;
  m.Left = true;
  // A press with no release keeps the pressed value 1.0.
  next->MousePressed(850, 555, &m);
  EXPECT_EQ(next->GetValue(), 1.0) << "pressed frame while held";
}

TEST_F(PresetControlsTest, RestoreBringsBackThePresetAsStored) {
  auto* restore = Place(new IQhRestorePresetButton(plug.get(), 868, 551, Strip(1323)));
  plug->SelectPreset(30);
  Edit(4, 0.01);
  // Two edits, so the restore has more than one value to undo.
  Edit(102, 1.0);
  Press(restore);
  EXPECT_EQ(plug->CurrentPresetIndex(), 30);
  // The preset comes back as stored, while the index stays 30.
  EXPECT_EQ(State(), FactoryState(30));
  EXPECT_EQ(restore->GetValue(), 0.0);
}

TEST_F(PresetControlsTest, FileButtonsSaveAndLoadWhatTheDialogChose) {
  TempFolder folder;
  auto* load = Place(new IQhFileSelector(plug.get(), IntRect{916, 551, 964, 571}, Strip(1309), IFileSelectorControl::kFileOpen));
  auto* save = Place(new IQhFileSelector(plug.get(), IntRect{964, 551, 1012, 571}, Strip(1310), IFileSelectorControl::kFileSave));

  // Cancelled: nothing is written, nothing is backed up.
  Press(save);
  EXPECT_EQ(popups.fileAction, 1);
  // The dialog is offered three extensions, separated by spaces.
  EXPECT_EQ(popups.fileExtensions, "qh bgp fxp");
  EXPECT_EQ(save->GetState(), IFileSelectorControl::kSelecting);
  // An empty path cancels: the selector finishes in kDone and the folder stays empty.
  popups.AnswerFile("");
  EXPECT_EQ(save->GetState(), IFileSelectorControl::kDone);
  EXPECT_TRUE(folder.Names().empty());

  // A new program file, then the same name again: the second save keeps the first as backup.
  plug->SelectPreset(44);
  Press(save);
  popups.AnswerFile(folder / "Kick.FXP");
  // The name ending .FXP, in upper case, is written as a program file of 5448 bytes.
  EXPECT_EQ(TempFolder::Read(folder / "Kick.FXP").size(), 5448u);
  EXPECT_EQ(folder.Names().size(), 1u);
  Press(save);
  // The directory of the next question is the folder the previous file went to.
  EXPECT_EQ(popups.fileDirectory, folder.Path()) << "the next dialog starts where the file went";
  popups.AnswerFile(folder / "Kick.FXP");
  ASSERT_EQ(folder.Names().size(), 2u);
  // After the second save under the same name, the folder holds a second file whose name starts
  // with Kick_.
  EXPECT_EQ(folder.Names()[1].rfind("Kick_", 0), 0u) << folder.Names()[1];
  // Any other name is preset text.
  Press(save);
  popups.AnswerFile(folder / "kick.qh");
  // The .qh file begins with the preset's name line, ended by ';' and a newline.
  EXPECT_EQ(TempFolder::Read(folder / "kick.qh").rfind("Name = Dravotni Kick Drum 1;\n", 0), 0u);

  // Loading picks the format by the name too.
  plug->SelectPreset(0);
  Press(load);
  EXPECT_EQ(popups.fileAction, 0);
  // Loading the program file while preset 0 is current gives exactly the state of factory preset
  // 44.
  popups.AnswerFile(folder / "Kick.FXP");
  EXPECT_EQ(State(), FactoryState(44));
  plug->SelectPreset(1);
  Press(load);
  popups.AnswerFile(folder / "kick.qh");
  // The preset text goes into the current slot, 1, and sets its name.
  EXPECT_EQ(plug->GetPreset(1)->Name(), "Dravotni Kick Drum 1");
}

TEST_F(PresetControlsTest, FileButtonShowsItsSecondFrameWhileTheDialogIsOpen) {
  const BitmapStrip strip = Strip(1310);
  ASSERT_TRUE(strip.IsValid());
  auto* save = Place(new IQhFileSelector(plug.get(), IntRect{964, 551, 1012, 571}, strip, IFileSelectorControl::kFileSave));
  // The button's pixels as painted now, and each frame painted alone for comparison.
  auto painted = [&] {
    std::vector<std::uint32_t> p;
    for (int y = 551; y < 571; ++y)
      for (int x = 964; x < 1012; ++x) p.push_back(g->Surface().GetPixel(x, y));
    return p;
  };
  // Hides the button, repaints everything, then paints strip frame f with the button's own blend.
  // The result is the exact pixels expected for that frame.
  auto frame = [&](int f) {
    save->SetHidden(true);
    g->PaintArea(g->Bounds());
    save->SetHidden(false);
    const BlendMode blend = save->GetBlend();
    g->PaintBitmap(strip, save->GetRect(), f, &blend);
    return painted();
  };
  const std::vector<std::uint32_t> first = frame(0), second = frame(1);
  // The two frames have to differ, or the checks below could not tell them apart.
  ASSERT_NE(first, second);
  g->PaintArea(g->Bounds());
  EXPECT_EQ(painted(), first);
  Press(save);
  g->Redraw();
  // While the question is open, the button paints its second frame.
  EXPECT_EQ(painted(), second);
  // A second press while open asks nothing more.
  EditorPopups::FileChoice open = std::move(popups.pendingFile);
  popups.pendingFile = nullptr;
  Press(save);
  EXPECT_FALSE(popups.pendingFile);
  // Answering the taken question with an empty path cancels it, and the button goes back to its
  // first frame.
  open("");
  g->Redraw();
  EXPECT_EQ(painted(), first);
}
