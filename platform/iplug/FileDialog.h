// The desktop's own file dialog, as the platform layer runs it: opened without waiting for the
// user, then asked now and then whether it has an answer. On Linux it is a child process (the
// desktop's file chooser program); where the desktop offers none, Start answers false and the
// editor asks for the path itself.
#pragma once

#include <memory>
#include <string>

class FileDialog {
 public:
  enum class State { kRunning, kChosen, kCancelled };
  enum Action : int { kOpen = 0, kSave = 1 };

  virtual ~FileDialog() = default;
  // Opens a dialog to choose a file to open or to save, starting in directory (may be empty),
  // offering the files of extensions ("qh bgp fxp": names without dots, blank-separated).
  // Returns at once; false when no dialog could be opened.
  virtual bool Start(int action, const std::string& directory, const std::string& extensions) = 0;
  // Never waits. kChosen leaves the chosen path in path; kCancelled also covers a dialog that
  // failed or was never started.
  virtual State Poll(std::string& path) = 0;
  // Closes a dialog still open; Poll answers kCancelled afterwards.
  virtual void Stop() = 0;
};

// The platform's dialog (platform/x11 or platform/win32).
std::unique_ptr<FileDialog> CreateFileDialog();
