// Where the instrument's own library file lives, so that files shipped beside it can be found
// whatever the host's current directory is.
#pragma once

#include <string>

// The absolute directory of the loaded library (or executable) that contains this code, without
// a trailing separator; empty when it cannot be determined.
std::string PluginLibraryDirectory();
