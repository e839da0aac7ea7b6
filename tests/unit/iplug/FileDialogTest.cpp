// File questions: the chooser's hand-over of answers (with a scripted dialog), the argument
// lists of the desktop's chooser programs, and those programs run for real as child processes
// (stand-ins written by the test that answer what the test tells them).
#include <gtest/gtest.h>

#include <csignal>

#include <memory>
#include <string>
#include <vector>

#include "platform/iplug/FileChooser.h"
#include "platform/x11/LinuxFileDialog.h"
#include "tests/support/Waiting.h"
#include "tests/unit/iplug/FakeChoosers.h"

namespace {

// A dialog that answers what the test tells it, when it tells it.
struct ScriptedDialog : FileDialog {
  struct Log {
    int starts = 0;
    int stops = 0;
    int action = -1;
    std::string directory;
    std::string extensions;
    State state = State::kRunning;
    std::string path;
    bool available = true;
  };
  explicit ScriptedDialog(Log& log) : log(log) {}
  bool Start(int a, const std::string& d, const std::string& e) override {
    if (!log.available) return false;
    ++log.starts;
    log.action = a;
    log.directory = d;
    log.extensions = e;
    log.state = State::kRunning;
    return true;
  }
  State Poll(std::string& p) override {
    if (log.state == State::kChosen) p = log.path;
    return log.state;
  }
  void Stop() override { ++log.stops; }
  Log& log;
};

struct Answers {
  std::vector<std::string> paths;
  FileChooser::Choice Record() {
    return [this](const std::string& p) { paths.push_back(p); };
  }
};

}  // namespace

TEST(FileChooserTest, TheDialogsAnswerArrivesThroughPollOnce) {
  ScriptedDialog::Log log;
  FileChooser chooser(std::make_unique<ScriptedDialog>(log));
  Answers answers;
  chooser.Ask(1, "/home/me/presets", "qh bgp fxp", answers.Record());
  EXPECT_EQ(log.action, 1);
  EXPECT_EQ(log.directory, "/home/me/presets");
  EXPECT_EQ(log.extensions, "qh bgp fxp");
  chooser.Poll();
  chooser.Poll();
  EXPECT_TRUE(answers.paths.empty()) << "nothing before the dialog has answered";
  EXPECT_TRUE(chooser.Asking());
  log.path = "/home/me/presets/kick.qh";
  log.state = FileDialog::State::kChosen;
  chooser.Poll();
  chooser.Poll();
  EXPECT_EQ(answers.paths, std::vector<std::string>{"/home/me/presets/kick.qh"});
  EXPECT_FALSE(chooser.Asking());

  // Cancelled, then a new question while one is open: the open one hears "cancelled".
  chooser.Ask(0, "", "csv", answers.Record());
  log.state = FileDialog::State::kCancelled;
  chooser.Poll();
  chooser.Ask(0, "", "csv", answers.Record());
  chooser.Ask(0, "", "csv", answers.Record());
  EXPECT_EQ(answers.paths, (std::vector<std::string>{"/home/me/presets/kick.qh", "", ""}));
  EXPECT_EQ(log.stops, 1);

  // Going away answers nobody.
  {
    FileChooser gone(std::make_unique<ScriptedDialog>(log));
    gone.Ask(0, "", "csv", answers.Record());
  }
  EXPECT_EQ(answers.paths.size(), 3u);
}

TEST(FileChooserTest, WithoutADialogThePathIsTypedIntoAnEntryField) {
  ScriptedDialog::Log log;
  log.available = false;
  FileChooser chooser(std::make_unique<ScriptedDialog>(log));
  IControl* receiver = nullptr;
  std::string initial;
  bool open = false;
  chooser.SetEntryField(
      [&](IControl* r, const std::string& text) {
        receiver = r;
        initial = text;
        open = true;
        return true;
      },
      [&](const IControl*) { return open; });
  Answers answers;

  chooser.Ask(1, "/home/me", "qh", answers.Record());
  ASSERT_NE(receiver, nullptr);
  EXPECT_EQ(initial, "/home/me/");
  receiver->TextEntered("  /tmp/bass.qh ");
  open = false;
  // A name without a folder lies in the folder the field started in.
  chooser.Ask(1, "/home/me", "qh", answers.Record());
  receiver->TextEntered("kick.fxp");
  open = false;
  // Closed without an answer: cancelled, once the editor notices.
  chooser.Ask(1, "/home/me", "qh", answers.Record());
  chooser.Poll();
  EXPECT_EQ(answers.paths.size(), 2u);
  open = false;
  chooser.Poll();
  receiver->TextEntered("/late/answer.qh");  // the question is over
  EXPECT_EQ(answers.paths, (std::vector<std::string>{"/tmp/bass.qh", "/home/me/kick.fxp", ""}));

  // No entry field either: "cancelled" at once.
  FileChooser bare(nullptr);
  bare.Ask(0, "", "", answers.Record());
  EXPECT_EQ(answers.paths.back(), "");
  EXPECT_EQ(answers.paths.size(), 4u);
}

TEST(LinuxFileDialogTest, ArgumentLists) {
  using Chooser = LinuxFileDialog::Chooser;
  struct Case {
    Chooser chooser;
    int action;
    const char* directory;
    const char* extensions;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {Chooser::kZenity, 0, "/home/me/my presets", "qh bgp fxp",
       {"zenity", "--file-selection", "--title=Open", "--filename=/home/me/my presets/",
        "--file-filter=Files (*.qh *.bgp *.fxp) | *.qh *.bgp *.fxp", "--file-filter=All files | *"}},
      {Chooser::kZenity, 1, "", "csv",
       {"zenity", "--file-selection", "--title=Save", "--save", "--confirm-overwrite",
        "--file-filter=Files (*.csv) | *.csv", "--file-filter=All files | *"}},
      {Chooser::kKdialog, 1, "/tmp/", "qh bgp fxp",
       {"kdialog", "--title", "Save", "--getsavefilename", "/tmp/", "*.qh *.bgp *.fxp|Files (*.qh *.bgp *.fxp)"}},
      {Chooser::kKdialog, 0, "/a", "", {"kdialog", "--title", "Open", "--getopenfilename", "/a"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LinuxFileDialog::Arguments(c.chooser, c.action, c.directory, c.extensions), c.expected);
}

namespace {

FileDialog::State PollUntilDone(LinuxFileDialog& dialog, std::string& path) {
  FileDialog::State state = FileDialog::State::kRunning;
  test_support::WaitUntil([&] { return (state = dialog.Poll(path)) != FileDialog::State::kRunning; });
  return state;
}

}  // namespace

TEST(LinuxFileDialogTest, RunsTheChooserWithoutAShellAndReadsItsAnswer) {
  FakeChoosers fakes;
  fakes.Install("zenity");
  fakes.Install("kdialog");
  LinuxFileDialog dialog;
  // A folder a shell would act on: it must arrive as one argument, untouched.
  const std::string folder = "/tmp/a b;$(echo no)'\"`x`";
  ASSERT_TRUE(dialog.Start(1, folder, "qh bgp fxp"));
  std::string path = "untouched";
  EXPECT_EQ(dialog.Poll(path), FileDialog::State::kRunning) << "the user has not chosen yet";
  ASSERT_TRUE(fakes.Answer("zenity", "/home/me/kick 1.qh", 0)) << "the dialog was never opened";
  EXPECT_EQ(PollUntilDone(dialog, path), FileDialog::State::kChosen);
  EXPECT_EQ(path, "/home/me/kick 1.qh");
  EXPECT_EQ(fakes.ArgumentsSeen("zenity"),
            LinuxFileDialog::Arguments(LinuxFileDialog::Chooser::kZenity, 1, folder, "qh bgp fxp"));

  // Cancelling: status 1 and no path.
  ASSERT_TRUE(dialog.Start(0, "", "csv"));
  ASSERT_TRUE(fakes.Answer("zenity", "", 1)) << "the dialog was never opened";
  path = "untouched";
  EXPECT_EQ(PollUntilDone(dialog, path), FileDialog::State::kCancelled);
  EXPECT_EQ(path, "untouched");

  // A host that lets the system collect its children: the status is lost, the path is not.
  signal(SIGCHLD, SIG_IGN);
  ASSERT_TRUE(dialog.Start(0, "", "csv"));
  ASSERT_TRUE(fakes.Answer("zenity", "/tmp/curve.csv", 0)) << "the dialog was never opened";
  const FileDialog::State collected = PollUntilDone(dialog, path);
  signal(SIGCHLD, SIG_DFL);
  EXPECT_EQ(collected, FileDialog::State::kChosen);
  EXPECT_EQ(path, "/tmp/curve.csv");

  // Stopped while open: it answers nothing more.
  ASSERT_TRUE(dialog.Start(0, "", "csv"));
  dialog.Stop();
  EXPECT_EQ(dialog.Poll(path), FileDialog::State::kCancelled);
}

TEST(LinuxFileDialogTest, AnAnswerOfMoreThanOneLineWritesNothing) {
  FakeChoosers fakes;
  fakes.Install("zenity");
  TempFolder folder;
  FileChooser chooser(std::make_unique<LinuxFileDialog>());
  Answers answers;
  // The one who asked saves to the path it hears, as the preset bar does.
  auto save = [&](const std::string& path) {
    answers.paths.push_back(path);
    if (!path.empty()) TempFolder::Write(path, "saved");
  };
  auto choose = [&](const std::string& answer) {
    chooser.Ask(1, folder.Path(), "qh bgp fxp", save);
    if (!fakes.Answer("zenity", answer, 0)) return false;
    for (int i = 0; i < 2000 && chooser.Asking(); ++i) {
      chooser.Poll();
      if (chooser.Asking()) usleep(2000);
    }
    return !chooser.Asking();
  };
  // A file name holding a line break: the chooser prints two lines, the first naming another file.
  ASSERT_TRUE(choose(folder / "s22nl\\nrest.preset")) << "the dialog was never opened or never answered";
  ASSERT_TRUE(choose(folder / "kick.qh")) << "the dialog was never opened or never answered";
  EXPECT_EQ(answers.paths, (std::vector<std::string>{"", folder / "kick.qh"}));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"kick.qh"});

  // Typed into the entry field, or from any other dialog, a line break refuses the answer too.
  ScriptedDialog::Log log;
  chooser.SetDialog(std::make_unique<ScriptedDialog>(log));
  chooser.Ask(1, "", "qh", save);
  log.path = folder / "s39nl\ncurve.csv";
  log.state = FileDialog::State::kChosen;
  chooser.Poll();
  log.available = false;
  IControl* receiver = nullptr;
  chooser.SetEntryField([&](IControl* r, const std::string&) { return (receiver = r) != nullptr; }, nullptr);
  chooser.Ask(1, "", "qh", save);
  ASSERT_NE(receiver, nullptr);
  receiver->TextEntered((folder / "a\rb.qh").c_str());
  EXPECT_EQ(answers.paths, (std::vector<std::string>{"", folder / "kick.qh", "", ""}));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"kick.qh"});
}

TEST(LinuxFileDialogTest, KdialogWhenOnlyItIsThereAndNothingWhenNeither) {
  {
    FakeChoosers fakes;
    fakes.Install("kdialog");
    LinuxFileDialog dialog;
    ASSERT_TRUE(dialog.Start(0, "/srv", "fxp"));
    ASSERT_TRUE(fakes.Answer("kdialog", "/srv/bass.fxp", 0)) << "the dialog was never opened";
    std::string path;
    EXPECT_EQ(PollUntilDone(dialog, path), FileDialog::State::kChosen);
    EXPECT_EQ(path, "/srv/bass.fxp");
    EXPECT_EQ(fakes.ArgumentsSeen("kdialog"),
              LinuxFileDialog::Arguments(LinuxFileDialog::Chooser::kKdialog, 0, "/srv", "fxp"));
  }
  FakeChoosers none;
  LinuxFileDialog dialog;
  EXPECT_FALSE(dialog.Start(0, "", "fxp"));
  std::string path;
  EXPECT_EQ(dialog.Poll(path), FileDialog::State::kCancelled);
}
