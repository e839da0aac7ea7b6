#include "platform/x11/LinuxFileDialog.h"

#include <cstdlib>

std::unique_ptr<FileDialog> CreateFileDialog() { return std::make_unique<LinuxFileDialog>(); }

namespace {

// "qh bgp fxp" -> "*.qh *.bgp *.fxp".
std::string Patterns(const std::string& extensions) {
  std::string patterns;
  std::size_t start = 0;
  while (start < extensions.size()) {
    const std::size_t end = std::min(extensions.find(' ', start), extensions.size());
    if (end > start) {
      if (!patterns.empty()) patterns += ' ';
      patterns += "*." + extensions.substr(start, end - start);
    }
    start = end + 1;
  }
  return patterns;
}

}  // namespace

std::vector<std::string> LinuxFileDialog::Arguments(Chooser chooser, int action, const std::string& directory,
                                                    const std::string& extensions) {
  const bool save = action == kSave;
  const std::string title = save ? "Save" : "Open";
  const std::string patterns = Patterns(extensions);
  std::vector<std::string> args;
  if (chooser == Chooser::kZenity) {
    args = {"zenity", "--file-selection", "--title=" + title};
    if (save) {
      args.push_back("--save");
      args.push_back("--confirm-overwrite");
    }
    // A trailing separator makes zenity start inside the folder instead of naming it.
    if (!directory.empty()) args.push_back("--filename=" + directory + (directory.back() == '/' ? "" : "/"));
    if (!patterns.empty()) {
      args.push_back("--file-filter=Files (" + patterns + ") | " + patterns);
      args.push_back("--file-filter=All files | *");
    }
    return args;
  }
  // kdialog takes the folder and the filter by position; it asks about overwriting itself.
  const char* home = std::getenv("HOME");
  args = {"kdialog", "--title", title, save ? "--getsavefilename" : "--getopenfilename",
          !directory.empty() ? directory : (home && *home ? home : "/")};
  if (!patterns.empty()) args.push_back(patterns + "|Files (" + patterns + ")");
  return args;
}

bool LinuxFileDialog::Start(int action, const std::string& directory, const std::string& extensions) {
  Stop();
  Chooser chooser = Chooser::kZenity;
  std::string program = ChildProcess::FindProgram("zenity");
  if (program.empty()) {
    chooser = Chooser::kKdialog;
    program = ChildProcess::FindProgram("kdialog");
  }
  if (program.empty()) return false;
  m_Started = m_Child.Start(program, Arguments(chooser, action, directory, extensions));
  return m_Started;
}

FileDialog::State LinuxFileDialog::Poll(std::string& path) {
  if (!m_Started) return State::kCancelled;
  if (!m_Child.Poll()) return State::kRunning;
  m_Started = false;
  // The program prints the path and a line end. A path holding a line break cannot be told
  // from two paths, so an answer of more than one line is refused: its first line is some other
  // file.
  const std::string& out = m_Child.Output();
  const std::string chosen = !out.empty() && out.back() == '\n' ? out.substr(0, out.size() - 1) : out;
  // Where the host collects children itself the status is lost; a printed path still counts.
  const int status = m_Child.ExitStatus();
  const bool ended = status == 0 || status == ChildProcess::kStatusUnknown;
  if (!ended || chosen.empty() || chosen.find_first_of(std::string("\n\0", 2)) != std::string::npos)
    return State::kCancelled;
  path = chosen;
  return State::kChosen;
}

void LinuxFileDialog::Stop() {
  m_Child.Stop();
  m_Started = false;
}
