// Stand-ins for the desktop's chooser programs, for tests that run the file dialog for real.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/Waiting.h"
#include "tests/unit/presets/TempFolder.h"

// A folder standing in for PATH that holds stand-ins of the chooser programs. Each writes its
// arguments one per line to <name>.args, adds a line to <name>.runs (so the test sees that it
// started), waits for its answer on the FIFO <name>.answer (so the test decides when the user
// has chosen), prints it (a backslash-n in it as a line break, as a chooser prints a file name
// holding one) and exits with the status that follows it. They use the shell's built-ins only,
// so PATH can be this folder alone.
class FakeChoosers {
 public:
  FakeChoosers() : m_OldPath(std::getenv("PATH") ? std::getenv("PATH") : "") {
    setenv("PATH", m_Folder.Path().c_str(), 1);
  }
  ~FakeChoosers() { setenv("PATH", m_OldPath.c_str(), 1); }

  void Install(const std::string& name) {
    const std::string program = m_Folder / name;
    std::ofstream(program) << "#!/bin/sh\n"
                              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n"
                              "echo >> \"$0.runs\"\n"
                              "{ read -r answer; read -r status; } < \"$0.answer\"\n"
                              "[ -n \"$answer\" ] && printf '%b\\n' \"$answer\"\n"
                              "exit \"$status\"\n";
    chmod(program.c_str(), 0755);
    mkfifo((program + ".answer").c_str(), 0600);
  }
  // How many times the stand-in has started.
  int Runs(const std::string& name) const {
    std::ifstream in(m_Folder / (name + ".runs"));
    int runs = 0;
    for (std::string line; std::getline(in, line);) ++runs;
    return runs;
  }
  // Hands the stand-in its answer once it is waiting for one; false when no stand-in came to
  // read it.
  bool Answer(const std::string& name, const std::string& path, int status) {
    const std::string fifo = m_Folder / (name + ".answer");
    int fd = -1;
    // Opening fails until a reader has the FIFO open.
    test_support::WaitUntil([&] { return (fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; });
    if (fd < 0) return false;
    const std::string text = path + "\n" + std::to_string(status) + "\n";
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
  }
  // Its own name first, as the list it was given holds it.
  std::vector<std::string> ArgumentsSeen(const std::string& name) const {
    std::vector<std::string> args{name};
    std::ifstream in(m_Folder / (name + ".args"));
    for (std::string line; std::getline(in, line);) args.push_back(line);
    return args;
  }

 private:
  TempFolder m_Folder;
  std::string m_OldPath;
};
