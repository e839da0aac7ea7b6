/*
 * Runs the Windows common dialog synchronously: Start turns the space-separated extensions into a
 * double-null filter, shows the modal open or save dialog, and keeps the outcome in m_State and
 * m_Path. Poll hands that outcome over once and then resets both, so a second Poll reports
 * cancelled. Stop only clears the stored answer, since no dialog outlives Start.
 */
#include "platform/win32/Win32FileDialog.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commdlg.h>

#include "platform/Utf8Path.h"

std::unique_ptr<FileDialog> CreateFileDialog() { return std::make_unique<Win32FileDialog>(); }

// Pieces are split on single spaces and empty pieces are skipped, so "qh  bgp " gives
// "*.qh;*.bgp". With no pieces at all, only the all-files entry is written. Each entry is a
// description and a pattern, each ending in a null, and the list ends with one more null.
std::wstring Win32FileDialog::Filter(const std::string& extensions) {
  std::wstring patterns;
  std::size_t start = 0;
  while (start < extensions.size()) {
    // find gives npos after the last space; min clamps it to the size so the last piece runs to
    // the end.
    const std::size_t end = std::min(extensions.find(' ', start), extensions.size());
    if (end > start) {
      if (!patterns.empty()) patterns += L';';
      patterns += L"*." + PathFromUtf8(extensions.substr(start, end - start)).wstring();
    }
    // After the last piece start becomes size + 1, which ends the loop.
    start = end + 1;
  }
  std::wstring filter;
  if (!patterns.empty()) {
    filter += L"Files (" + patterns + L")";
    filter += L'\0';
    filter += patterns;
    filter += L'\0';
  }
  filter += L"All files (*.*)";
  filter += L'\0';
  filter += L"*.*";
  filter += L'\0';
  filter += L'\0';
  return filter;
}

bool Win32FileDialog::Start(int action, const std::string& directory, const std::string& extensions) {
  Stop();
  const bool save = action == kSave;
  const std::wstring filter = Filter(extensions);
  const std::wstring folder = directory.empty() ? std::wstring() : PathFromUtf8(directory).make_preferred().wstring();
  // The null-filled buffer means the dialog opens with no file name proposed.
  std::wstring file(kPathUnits, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = GetActiveWindow();  // the host's window on this thread, disabled meanwhile
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = save ? L"Save" : L"Open";
  dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                 (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  if (!chosen) {
    // 0 is the user's cancel; anything else means no dialog could be shown (or the path did not
    // fit, which is refused rather than cut): the editor then asks for the path itself.
    m_State = State::kCancelled;
    // False only when CommDlgExtendedError reports a failure; the state is cancelled either way.
    return CommDlgExtendedError() == 0;
  }
  // The dialog writes a terminated path into the null-filled buffer; everything from the first
  // null on is dropped.
  file.resize(file.find(L'\0'));
  m_Path = Utf8FromPath(std::filesystem::path(file));
  m_State = m_Path.empty() ? State::kCancelled : State::kChosen;
  return true;
}

// One-shot: the answer is reported once, and every later call reports cancelled until the next
// Start.
FileDialog::State Win32FileDialog::Poll(std::string& path) {
  const State state = m_State;
  if (state == State::kChosen) path = m_Path;
  m_State = State::kCancelled;
  m_Path.clear();
  return state;
}

void Win32FileDialog::Stop() {
  m_State = State::kCancelled;
  m_Path.clear();
}
