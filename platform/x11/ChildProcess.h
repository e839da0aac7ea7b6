// A program run as a child process with an argument list (never through a shell), whose
// standard output is collected without ever waiting: the editor polls it from its idle calls.
// Standard input and error go to /dev/null.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class ChildProcess {
 public:
  static constexpr std::size_t kMaxOutputBytes = 64 * 1024;  // more is not kept

  ChildProcess() = default;
  ~ChildProcess();  // ends a child still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The full path of an executable program found in the folders of PATH, or an empty text.
  // A name holding a "/" is taken as a path.
  static std::string FindProgram(const std::string& name);

  // Starts program (a path) with arguments (the first is the program's name as it sees it);
  // false when it could not be started. A child already running is ended first.
  bool Start(const std::string& program, const std::vector<std::string>& arguments);
  // Reads what the child wrote so far and notes its end; never waits. True once it has ended
  // and its output is complete.
  bool Poll();
  bool Running() const { return m_Pid > 0; }
  static constexpr int kKilled = -1;
  static constexpr int kStatusUnknown = -2;  // the host collected the child itself
  // The exit status once ended normally; kKilled (a signal, or not started) or kStatusUnknown.
  int ExitStatus() const { return m_ExitStatus; }
  const std::string& Output() const { return m_Output; }
  // Kills the child and collects it.
  void Stop();

 private:
  void CloseOutput();

  pid_t m_Pid = -1;
  int m_OutputFd = -1;
  bool m_Exited = false;
  int m_ExitStatus = kKilled;
  std::string m_Output;
};
