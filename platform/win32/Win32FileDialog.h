// The file dialog on Windows. Not built yet: Start answers false, so the editor asks for the
// path in its own entry field. The desktop's dialog (GetOpenFileNameW / GetSaveFileNameW with
// the extensions as filter and the directory as start folder) belongs here; those calls wait
// for the user, so they run inside Start and the first Poll hands over the answer.
#pragma once

#include "platform/iplug/FileDialog.h"

class Win32FileDialog : public FileDialog {
 public:
  bool Start(int action, const std::string& directory, const std::string& extensions) override;
  State Poll(std::string& path) override;
  void Stop() override;
};
