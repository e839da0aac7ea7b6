// The preset bar's controls in the editor's real X window inside a host's window made by the
// harness, as the preset bar places them: the popup picks a preset, a name typed into the window
// renames it, and the load and save buttons go through the desktop's file dialog (a stand-in
// chooser program answering what the test says) or, without one, a path typed into the window.
// What the host sees is asked through the plug-in's own VST dispatcher. Needs an X display:
// ctest runs these under a private Xvfb (tests/with-xvfb.sh); without one they are skipped.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/KromVelto.h"
#include "editor/controls/IQhFileSelector.h"
#include "editor/controls/IQhPresetMenu.h"
#include "harness/X11TestWindow.h"
#include "platform/iplug/IGraphicsWin.h"
#include "tests/support/Waiting.h"
#include "tests/unit/iplug/FakeChoosers.h"

namespace {

constexpr IntRect kMenuRect{664, 555, 846, 571};
constexpr IntRect kLoadRect{916, 551, 964, 571};
constexpr IntRect kSaveRect{964, 551, 1012, 571};

class PresetBarX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!parent.Open(1220, 835)) GTEST_SKIP() << "no X display";
    plug = std::make_unique<KromVelto>(nullptr);
    plug->ResetEngine();
    g = plug->Graphics();
    menu = Place(new IQhPresetMenu(plug.get(), kMenuRect, &plug->EditorSide().LabelTextStyle, ArgbColor{0, 0, 0, 0}));
    load = Place(new IQhFileSelector(plug.get(), kLoadRect, g->LoadBitmapStrip(1309, "", 2), IFileSelectorControl::kFileOpen));
    save = Place(new IQhFileSelector(plug.get(), kSaveRect, g->LoadBitmapStrip(1310, "", 2), IFileSelectorControl::kFileSave));
    ASSERT_TRUE(g->OpenWindow(parent.ParentHandle()));
    // The first idle call shows the whole editor.
    g->Idle();
    parent.Sync();
  }
  void TearDown() override {
    if (g) g->CloseWindow();
  }
  template <typename Control>
  Control* Place(Control* control) {
    plug->EditorSide().SynthPageControls.push_back(g->AddControl(control));
    return control;
  }
  // The host's idle calls until done says so; false when it never does.
  bool IdleUntil(const std::function<bool()>& done) {
    return test_support::WaitUntil(done, [this] { g->Idle(); });
  }
  // The editor's next frame, now: what the controls show is what they paint.
  void ShowNow() {
    g->RedrawNow();
    parent.Sync();
  }
  // The chooser program started for the n-th time, the host idling meanwhile.
  bool DialogOpened(FakeChoosers& fakes, int n) {
    return IdleUntil([&] { return fakes.Runs("zenity") == n; });
  }
  bool ClickOn(const IntRect& r, int button = 1) {
    return parent.ClickButton(r.Left + r.Width() / 2, r.Top + r.Height() / 2, button);
  }
  bool Type(const std::string& text) {
    for (char c : text) {
      const unsigned long key = c == '.' ? XK_period : c == ' ' ? XK_space : c == '/' ? XK_slash
                                : c == '-' ? XK_minus : static_cast<unsigned long>(c);
      if (!parent.Key(key)) return false;
    }
    return true;
  }

  // ---- The host's view, through the plug-in's dispatcher.
  vst::VstIntPtr Dispatch(vst::VstInt32 opcode, void* ptr = nullptr) {
    vst::AEffect* e = plug->GetAEffect();
    return e->dispatcher(e, opcode, 0, 0, ptr, 0.0f);
  }
  int HostProgram() { return static_cast<int>(Dispatch(vst::effGetProgram)); }
  std::string HostProgramName() {
    char name[256] = {};
    Dispatch(vst::effGetProgramName, name);
    return name;
  }
  std::vector<float> HostValues(KromVelto& p) {
    std::vector<float> v;
    vst::AEffect* e = p.GetAEffect();
    for (int i = 0; i < e->numParams; ++i) v.push_back(e->getParameter(e, i));
    return v;
  }

  harness::X11TestWindow parent;
  std::unique_ptr<KromVelto> plug;
  IGraphicsWin* g = nullptr;
  IQhPresetMenu* menu = nullptr;
  IQhFileSelector* load = nullptr;
  IQhFileSelector* save = nullptr;
};

TEST_F(PresetBarX11Test, ThePopupInTheWindowSelectsProgram17) {
  ASSERT_TRUE(ClickOn(kMenuRect));
  const PopupMenuView& popup = g->Drawn().Menu();
  ASSERT_TRUE(IdleUntil([&] { return popup.IsOpen(); }));
  ASSERT_EQ(g->Drawn().OpenMenu()->NItems(), 128);
  const IntRect item = popup.ItemRect(17);
  ASSERT_TRUE(parent.Click(item.Left + 10, item.Top + item.Height() / 2));
  ASSERT_TRUE(IdleUntil([&] { return !popup.IsOpen(); })) << "the click did not close the menu";
  ShowNow();
  EXPECT_EQ(HostProgram(), 17);
  EXPECT_EQ(HostProgramName(), "Mainstream Bass Drum 3");
  KromVelto reference(nullptr);
  reference.SelectPreset(17);
  EXPECT_EQ(HostValues(*plug), HostValues(reference));
  EXPECT_STREQ(menu->Face(), "18: Mainstream Bass Drum 3");
}

TEST_F(PresetBarX11Test, ANameTypedInTheWindowBecomesTheHostsProgramName) {
  ASSERT_TRUE(ClickOn(kMenuRect, 3));
  ASSERT_TRUE(IdleUntil([&] { return g->Drawn().Entry().IsOpen(); }));
  ASSERT_TRUE(parent.Key(XK_End));
  for (std::size_t i = 0; i < std::string("Basic Bass Drum 1 (soft)").size(); ++i) ASSERT_TRUE(parent.Key(XK_BackSpace));
  ASSERT_TRUE(Type("deep kick 2"));
  ASSERT_TRUE(parent.Key(XK_Return));
  ASSERT_TRUE(IdleUntil([&] { return !g->Drawn().Entry().IsOpen(); })) << "Return did not close the field";
  ShowNow();
  EXPECT_EQ(HostProgramName(), "deep kick 2");
  EXPECT_STREQ(menu->Face(), "01: deep kick 2");
}

TEST_F(PresetBarX11Test, SaveAndLoadThroughTheDesktopsFileDialog) {
  TempFolder folder;
  const std::string programFile = folder / "Bounce.fxp";
  const std::string presetText = folder / "bounce.qh";
  KromVelto reference(nullptr);
  reference.SelectPreset(40);
  const std::vector<float> values = HostValues(reference);
  plug->SelectPreset(40);
  {
    FakeChoosers fakes;
    fakes.Install("zenity");
    // The dialog runs while the editor keeps painting and the host keeps calling.
    ASSERT_TRUE(ClickOn(kSaveRect));
    ASSERT_TRUE(DialogOpened(fakes, 1)) << "the dialog was never opened";
    EXPECT_EQ(save->GetState(), IFileSelectorControl::kSelecting);
    ASSERT_TRUE(fakes.Answer("zenity", programFile, 0)) << "the dialog did not wait for an answer";
    ASSERT_TRUE(IdleUntil([&] { return std::filesystem::exists(programFile); }));
    EXPECT_EQ(fakes.ArgumentsSeen("zenity")[3], "--save");
    EXPECT_EQ(TempFolder::Read(programFile).size(), 5448u);

    plug->SelectPreset(0);
    ASSERT_NE(HostValues(*plug), values);
    ASSERT_TRUE(ClickOn(kLoadRect));
    ASSERT_TRUE(DialogOpened(fakes, 2)) << "the dialog was never opened";
    ASSERT_TRUE(fakes.Answer("zenity", programFile, 0)) << "the dialog did not wait for an answer";
    ASSERT_TRUE(IdleUntil([&] { return HostValues(*plug) == values; }));
    EXPECT_EQ(HostProgram(), 0);
    EXPECT_EQ(HostProgramName(), "Bounce Kick 2");

    // Cancelled: nothing changes. The dialog started where the last loaded file lies.
    ASSERT_TRUE(ClickOn(kLoadRect));
    ASSERT_TRUE(DialogOpened(fakes, 3)) << "the dialog was never opened";
    ASSERT_TRUE(fakes.Answer("zenity", "", 1)) << "the dialog did not wait for an answer";
    ASSERT_TRUE(IdleUntil([&] { return load->GetState() == IFileSelectorControl::kDone; }));
    EXPECT_EQ(fakes.ArgumentsSeen("zenity")[3], "--filename=" + folder.Path() + "/");
    EXPECT_EQ(HostValues(*plug), values);
  }
  // No chooser program at all: the path is typed into the window, starting in the last folder.
  FakeChoosers none;
  ASSERT_TRUE(ClickOn(kSaveRect));
  ASSERT_TRUE(IdleUntil([&] { return g->Drawn().Entry().IsOpen(); }));
  ASSERT_TRUE(parent.Key(XK_End));
  ASSERT_TRUE(Type("bounce.qh"));
  ASSERT_TRUE(parent.Key(XK_Return));
  ASSERT_TRUE(IdleUntil([&] { return std::filesystem::exists(presetText); }));
  EXPECT_EQ(TempFolder::Read(presetText).rfind("Name = Bounce Kick 2;\n", 0), 0u);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Bounce.fxp", "bounce.qh"}));
}

}  // namespace
