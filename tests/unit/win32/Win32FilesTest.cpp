// The instrument's files on Windows: only regular files are read (a pipe, a device or a folder
// is refused at once), and a read-only file is neither replaced nor backed up.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/KromVelto.h"
#include "platform/Utf8Path.h"
#include "presets/ProgramFiles.h"
#include "tests/unit/presets/TempFolder.h"
#include "voice/WaveformProvider.h"

namespace fs = std::filesystem;

TEST(Win32FilesTest, OnlyRegularFilesAreReadAndNoneIsWaitedOn) {
  TempFolder folder;
  auto plug = std::make_unique<KromVelto>(nullptr);
  Quarnholt::WaveformProvider waves;
  std::vector<double> table(Quarnholt::WaveformProvider::kCycleLength, 0.25);
  struct Reader {
    const char* what;
    std::function<bool(const std::string&)> read;
  };
  const Reader readers[] = {
      {"curve import", [&](const std::string& p) { return plug->ImportCurveCsv(p); }},
      {"program file", [&](const std::string& p) { return plug->LoadFxpFile(p); }},
      {"preset text", [&](const std::string& p) { return plug->LoadPresetTextFile(p); }},
      {"user wave", [&](const std::string& p) { return waves.LoadUserWaveFile(p.c_str(), table.data()); }},
      {"backup", [&](const std::string& p) { return !BackupExistingFile(p).empty(); }},
  };
  // A pipe whose server never writes: a reader that opened it as a file would wait for ever.
  const std::wstring pipeName = L"\\\\.\\pipe\\kv-files-" + std::to_wstring(GetCurrentProcessId());
  const std::string pipe = Utf8FromPath(fs::path(pipeName));
  for (const std::string& path : {pipe, std::string("NUL"), folder.Path()}) {
    for (const Reader& r : readers) {
      HANDLE server = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096,
                                       4096, 0, nullptr);
      ASSERT_NE(server, INVALID_HANDLE_VALUE);
      std::future<bool> answer = std::async(std::launch::async, [&] { return r.read(path); });
      // Generous: only a reader that waits on the pipe takes this long; closing the server
      // ends its wait.
      const bool answered = answer.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
      CloseHandle(server);
      EXPECT_TRUE(answered) << r.what << " of " << path << " waited";
      EXPECT_FALSE(answer.get()) << r.what << " of " << path << " accepted";
    }
  }
  EXPECT_EQ(table, std::vector<double>(table.size(), 0.25));
  EXPECT_TRUE(folder.Names().empty()) << "a backup was left";

  // A regular file is read as before.
  TempFolder::Write(folder / "user01.raw", std::string(8, '\0'));
  EXPECT_TRUE(waves.LoadUserWaveFile((folder / "user01.raw").c_str(), table.data()));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(folder / "user01.raw", bytes));
  EXPECT_EQ(bytes, std::string(8, '\0'));
}

TEST(Win32FilesTest, AReadOnlyFileIsNeitherReplacedNorBackedUp) {
  TempFolder folder;
  const std::vector<std::string> names = {"old.csv", "old.fxp", "old.qh"};
  for (const std::string& name : names) {
    TempFolder::Write(folder / name, "kept " + name);
    fs::permissions(PathFromUtf8(folder / name), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
  auto plug = std::make_unique<KromVelto>(nullptr);
  for (const std::string& name : names) EXPECT_EQ(BackupExistingFile(folder / name), "") << name;
  EXPECT_FALSE(plug->SaveFxpFile(folder / "old.fxp"));
  EXPECT_FALSE(plug->SavePresetTextFile(folder / "old.qh"));
  EXPECT_FALSE(plug->ExportCurveCsv(folder / "old.csv"));
  for (const std::string& name : names) EXPECT_EQ(TempFolder::Read(folder / name), "kept " + name);
  EXPECT_EQ(folder.Names(), names) << "a backup or a temporary file was left";

  // Writable again, the file is replaced.
  fs::permissions(PathFromUtf8(folder / "old.qh"), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_TRUE(plug->SavePresetTextFile(folder / "old.qh"));
  EXPECT_NE(TempFolder::Read(folder / "old.qh"), "kept old.qh");
  // The folder's removal needs the files writable.
  for (const std::string& name : names)
    fs::permissions(PathFromUtf8(folder / name), fs::perms::owner_write, fs::perm_options::add);
}
