// The common file dialog under a stand-in user: a thread that waits for the dialog, reads its
// filter, types a name and presses a button. Needs a desktop: under wine an X display (ctest
// runs these as editor_win32, under a private Xvfb).
#include "platform/win32/Win32FileDialog.h"

#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <dlgs.h>

#include <filesystem>
#include <string>
#include <thread>

#include "platform/Utf8Path.h"
#include "tests/support/Waiting.h"

namespace {

struct Answer {
  bool seen = false;
  std::wstring title;
  std::wstring firstFilter;
  std::wstring folder;
};

// Waits for this process's dialog, notes what it shows, then types name and presses button.
std::thread StandInUser(const wchar_t* title, std::wstring name, int button, Answer& answer) {
  return std::thread([title, name, button, &answer] {
    HWND dialog = nullptr;
    if (!test_support::WaitUntil([&] { return (dialog = FindWindowW(L"#32770", title)) != nullptr; })) return;
    answer.seen = true;
    // Found as soon as it exists; its controls fill in a moment later.
    test_support::WaitUntil([&] { return SendMessageW(GetDlgItem(dialog, cmb1), CB_GETCOUNT, 0, 0) > 0; });
    wchar_t text[512] = {};
    SendMessageW(GetDlgItem(dialog, cmb1), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
    answer.firstFilter = text;
    HWND field = GetDlgItem(dialog, cmb13);
    if (!field) field = GetDlgItem(dialog, edt1);
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    PostMessageW(dialog, WM_COMMAND, button, 0);
  });
}

}  // namespace

TEST(Win32FileDialogTest, ChosenPathArrivesAsUtf8AndCancelAsNothing) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / fs::path(u8"KromVelto Dialog \u00c4\u6ce2");
  fs::create_directories(folder);
  const fs::path chosen = folder / fs::path(u8"b\u00e4r \u6ce2.fxp");

  Win32FileDialog dialog;
  Answer answer;
  std::thread user = StandInUser(L"Save", chosen.wstring(), IDOK, answer);
  EXPECT_TRUE(dialog.Start(FileDialog::kSave, Utf8FromPath(folder), "qh bgp fxp"));
  user.join();
  ASSERT_TRUE(answer.seen);
  EXPECT_EQ(answer.firstFilter, L"Files (*.qh;*.bgp;*.fxp)");
  std::string path;
  EXPECT_EQ(dialog.Poll(path), FileDialog::State::kChosen);
  EXPECT_EQ(path, Utf8FromPath(chosen));
  EXPECT_EQ(dialog.Poll(path), FileDialog::State::kCancelled) << "an answer is handed over once";

  Answer cancelled;
  user = StandInUser(L"Open", L"", IDCANCEL, cancelled);
  EXPECT_TRUE(dialog.Start(FileDialog::kOpen, "", "csv"));
  user.join();
  ASSERT_TRUE(cancelled.seen);
  EXPECT_EQ(cancelled.firstFilter, L"Files (*.csv)");
  path = "untouched";
  EXPECT_EQ(dialog.Poll(path), FileDialog::State::kCancelled);
  EXPECT_EQ(path, "untouched");
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

TEST(Win32FileDialogTest, FilterListsTheExtensionsThenAllFiles) {
  using namespace std::string_literals;
  EXPECT_EQ(Win32FileDialog::Filter("qh bgp fxp"),
            L"Files (*.qh;*.bgp;*.fxp)\0*.qh;*.bgp;*.fxp\0All files (*.*)\0*.*\0\0"s);
  EXPECT_EQ(Win32FileDialog::Filter("  csv "), L"Files (*.csv)\0*.csv\0All files (*.*)\0*.*\0\0"s);
  EXPECT_EQ(Win32FileDialog::Filter(""), L"All files (*.*)\0*.*\0\0"s);
}
