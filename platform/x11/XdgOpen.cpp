#include "platform/x11/XdgOpen.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

// Closes every descriptor from 3 up; only calls that are safe after fork.
void CloseInheritedFiles() {
#ifdef SYS_close_range
  if (syscall(SYS_close_range, 3u, ~0u, 0u) == 0) return;
#endif
  for (int fd = 3; fd < 1024; ++fd) close(fd);
}

}  // namespace

namespace XdgOpen {

std::string FindProgram(const char* name) {
  if (!name || !*name) return std::string();
  if (std::strchr(name, '/')) return access(name, X_OK) == 0 ? std::string(name) : std::string();
  const char* path = std::getenv("PATH");
  if (!path) return std::string();
  std::string dirs(path);
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    // An empty entry means the current folder, which a plug-in must not search.
    if (!dir.empty() && dir[0] == '/') {
      const std::string candidate = dir + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return std::string();
}

bool Open(const char* address, const char* program) {
  if (!address || !*address) return false;
  // Everything the children need is made before fork: after it only exec-safe calls follow.
  const std::string path = FindProgram(program);
  if (path.empty()) return false;
  std::string programName = program;
  std::string argument = address;
  char* argv[] = {programName.data(), argument.data(), nullptr};
  const int nullFile = open("/dev/null", O_RDWR | O_CLOEXEC);

  const pid_t child = fork();
  if (child < 0) {
    if (nullFile >= 0) close(nullFile);
    return false;
  }
  if (child == 0) {
    // The intermediate child: starts the opener in a session of its own and leaves at once, so
    // the opener belongs to init and the host reaps only this short-lived process.
    const pid_t opener = fork();
    if (opener == 0) {
      setsid();
      if (nullFile >= 0) {
        dup2(nullFile, 0);
        dup2(nullFile, 1);
        dup2(nullFile, 2);
      }
      CloseInheritedFiles();
      execve(path.c_str(), argv, environ);
      _exit(127);
    }
    _exit(opener < 0 ? 1 : 0);
  }
  if (nullFile >= 0) close(nullFile);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace XdgOpen
