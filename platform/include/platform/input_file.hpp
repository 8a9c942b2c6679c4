#pragma once
// Opening a file for reading by its path, whatever characters the path holds.
#include <cstdio>
#include <filesystem>

namespace bs::platform {

// Opens `path` for binary reading (other readers allowed); nullptr on failure, with the OS's
// error for platform::ThrowLastOsError.
std::FILE* OpenForReading(const std::filesystem::path& path);

} // namespace bs::platform
