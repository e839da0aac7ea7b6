/*
 * Runs a program through posix_spawn with its standard output on a non-blocking pipe. Poll reaps
 * the child with WNOHANG and drains the pipe into m_Output, which is capped at kMaxOutputBytes.
 * Stop kills and reaps the child. m_Pid stays positive from a successful Start until Poll sees the
 * end or Stop runs. The calling order is Start, then Poll until it returns true, then ExitStatus
 * and Output.
 */
#include "platform/x11/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace {

// stat follows links, so a link to an executable regular file counts.
bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

ChildProcess::~ChildProcess() { Stop(); }

std::string ChildProcess::FindProgram(const std::string& name) {
  // An embedded null would cut the name short in c_str.
  if (name.empty() || name.find('\0') != std::string::npos) return std::string();
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
  const char* path = std::getenv("PATH");
  // An unset PATH falls back to the three usual folders. A PATH that is set but empty yields one
  // empty folder, which is skipped, so nothing is found.
  const std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  // The <= also examines the piece after the last colon: "/bin:" gives "/bin" and then "".
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string folder = folders.substr(start, end - start);
    start = end + 1;
    // Only absolute folders: the host's current directory is no place to take programs from.
    if (folder.empty() || folder[0] != '/') continue;
    const std::string candidate = folder + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return std::string();
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments) {
  Stop();
  m_Output.clear();
  m_Exited = false;
  m_ExitStatus = kKilled;
  if (program.empty() || arguments.empty()) return false;
  int fds[2];
  // O_CLOEXEC keeps both ends out of the child; only the dup2 copy on descriptor 1 survives the
  // exec.
  if (pipe2(fds, O_CLOEXEC) != 0) return false;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The host's signal settings are its own: the child starts with none blocked or ignored.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  // posix_spawn takes non-const pointers; the strings outlive the call.
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int result = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed, or read would never see end of file.
  close(fds[1]);
  if (result != 0) {
    close(fds[0]);
    return false;
  }
  // Non-blocking, so Poll's reads return EAGAIN instead of waiting.
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  m_Pid = pid;
  m_OutputFd = fds[0];
  return true;
}

bool ChildProcess::Poll() {
  // No child, either never started or already finished: after a Poll that returned true this keeps
  // returning true, and after Stop it returns false.
  if (m_Pid <= 0) return m_Exited;
  if (!m_Exited) {
    int status = 0;
    const pid_t r = waitpid(m_Pid, &status, WNOHANG);
    if (r == m_Pid) {
      m_Exited = true;
      // An end by a signal counts as kKilled.
      m_ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : kKilled;
    } else if (r < 0 && errno == ECHILD) {
      // The host collects children itself: the child is gone, its status unknown.
      m_Exited = true;
      m_ExitStatus = kStatusUnknown;
    }
  }
  // Read after the exit check, so that once the child has ended everything it wrote is in.
  while (m_OutputFd >= 0) {
    char buffer[4096];
    const ssize_t got = read(m_OutputFd, buffer, sizeof buffer);
    if (got > 0) {
      // room is 0 once the cap is reached, and the extra bytes are still read so the pipe keeps
      // draining. With 65000 bytes kept and 4096 read, 536 are appended.
      const std::size_t room = kMaxOutputBytes - std::min(kMaxOutputBytes, m_Output.size());
      m_Output.append(buffer, std::min(room, static_cast<std::size_t>(got)));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A program of its own still holding the pipe must not keep the answer back.
      if (m_Exited) CloseOutput();
      break;
    } else {
      // End of file (got == 0) or any other error closes the pipe, which also ends the loop.
      CloseOutput();
    }
  }
  if (!m_Exited) return false;
  // Once the child has ended, the pipe is closed and the pid cleared, so Running turns false.
  CloseOutput();
  m_Pid = -1;
  return true;
}

void ChildProcess::Stop() {
  if (m_Pid > 0 && !m_Exited) {
    kill(m_Pid, SIGKILL);
    int status = 0;
    // The blocking wait after SIGKILL reaps the child, retrying when interrupted by a signal.
    while (waitpid(m_Pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  m_Pid = -1;
  // m_ExitStatus is left as it was; only Start resets it.
  m_Exited = false;
  CloseOutput();
}

void ChildProcess::CloseOutput() {
  if (m_OutputFd >= 0) close(m_OutputFd);
  m_OutputFd = -1;
}
