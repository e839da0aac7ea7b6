// The file dialog on Windows: the common dialog (GetOpenFileNameW / GetSaveFileNameW) with the
// extensions as its filter and the directory as its start folder, paths converted from and to
// UTF-8. Those calls wait for the user (the dialog runs its own message loop, the host's window
// disabled meanwhile), so they run inside Start and the first Poll hands over the answer.
#pragma once

#include <string>

#include "platform/iplug/FileDialog.h"

class Win32FileDialog : public FileDialog {
 public:
  // The longest path Windows has, in UTF-16 units: a longer choice is refused, never cut.
  static constexpr std::size_t kPathUnits = 32768;

  bool Start(int action, const std::string& directory, const std::string& extensions) override;
  State Poll(std::string& path) override;
  void Stop() override;

  // "qh bgp fxp" -> "Files (*.qh;*.bgp;*.fxp)\0*.qh;*.bgp;*.fxp\0All files (*.*)\0*.*\0\0".
  static std::wstring Filter(const std::string& extensions);

 private:
  State m_State = State::kCancelled;
  std::string m_Path;
};
