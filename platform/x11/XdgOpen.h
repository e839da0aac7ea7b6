// Opens an address with the desktop's opener ("xdg-open") in a child process of its own: the
// address is passed as one argument (no shell ever reads it), the opener runs detached from the
// host (its own session, standard streams on /dev/null, the host's other files closed) and the
// short-lived intermediate child is reaped at once, so nothing is left behind and nothing waits
// for the browser.
#pragma once

#include <string>

namespace XdgOpen {

// The full path of an executable program found through PATH, or empty.
std::string FindProgram(const char* name);
// False, and nothing started, when the program is not installed or could not be started.
bool Open(const char* address, const char* program = "xdg-open");

}  // namespace XdgOpen
