// Web pages on Windows: the address goes to the shell (ShellExecuteW), which starts the user's
// browser and returns at once. Only web addresses go there: the shell would just as well run a
// program or open a document named by the same call.
#pragma once

#include <string>

namespace Win32Shell {

// The address the shell is given for a UTF-8 web address: "http://" and "https://" addresses as
// they are, a bare "host/path" as "http://host/path" (the shell reads a bare name as a file);
// empty for anything else (other schemes, file paths, control characters, invalid UTF-8).
std::wstring ShellAddress(const char* address);
// False when the address was refused or the shell could not open it.
bool OpenWebAddress(const char* address);

}  // namespace Win32Shell
