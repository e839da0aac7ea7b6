// The file dialog on Windows: not built yet. Start answers false, so the editor asks for the
// path in its own entry field. The desktop's dialog (GetOpenFileNameW / GetSaveFileNameW with
// the extensions as filter and the directory as start folder) belongs here; those calls wait
// for the user, so they run inside Start and the first Poll hands over the answer.
#include "platform/iplug/FileDialog.h"

namespace {

class Win32FileDialog : public FileDialog {
 public:
  bool Start(int, const std::string&, const std::string&) override { return false; }
  State Poll(std::string&) override { return State::kCancelled; }
  void Stop() override {}
};

}  // namespace

std::unique_ptr<FileDialog> CreateFileDialog() { return std::make_unique<Win32FileDialog>(); }
