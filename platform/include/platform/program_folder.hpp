#pragma once
// Where the running executable lies. Paths are UTF-8. Thread-safe.
#include <string>

namespace bs::platform {

// Full path of the running executable (Linux: /proc/self/exe; Windows: GetModuleFileNameW).
// Throws bs::IoError when the system cannot tell.
std::string ProgramPath();

// The folder holding the running executable, always ending in a separator.
std::string ProgramFolder();

} // namespace bs::platform
