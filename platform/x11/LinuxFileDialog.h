// The file dialog on a Linux desktop: the desktop's chooser program run as a child process,
// zenity where it is installed, else kdialog. The chosen path is what the program prints; an
// exit status other than 0 (the user cancelled) or no path means no file.
#pragma once

#include <string>
#include <vector>

#include "platform/iplug/FileDialog.h"
#include "platform/x11/ChildProcess.h"

class LinuxFileDialog : public FileDialog {
 public:
  enum class Chooser { kZenity, kKdialog };

  ~LinuxFileDialog() override = default;

  bool Start(int action, const std::string& directory, const std::string& extensions) override;
  State Poll(std::string& path) override;
  void Stop() override;

  // The argument list a chooser program gets (its own name first): open or save (with the
  // overwrite question), the start folder, a filter of the extensions and one of all files.
  static std::vector<std::string> Arguments(Chooser chooser, int action, const std::string& directory,
                                            const std::string& extensions);

 private:
  ChildProcess m_Child;
  bool m_Started = false;
};
