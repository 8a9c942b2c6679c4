#pragma once
// Finding and opening a file for reading by its path, whatever characters the path holds.
#include <cstdio>
#include <filesystem>

namespace bs::platform {

// Opens `path` for binary reading (other readers allowed); nullptr on failure, with the OS's
// error for platform::ThrowLastOsError.
std::FILE* OpenForReading(const std::filesystem::path& path);

// Reads up to `size` bytes of `file` (opened by OpenForReading from `path`) into `buffer`: how
// many, 0 at its end. A failed read throws the OS's error for `path` (platform/os_error.hpp's
// mapping; an I/O error where the system gave no reason).
std::size_t ReadFrom(std::FILE* file, void* buffer, std::size_t size, const std::filesystem::path& path);

// True when a file (not a folder) exists at `path`, following links. A path ending in a separator
// never names a file, on any system (Windows' stat would still find "file\" as the file).
// Never throws.
bool FileExists(const std::filesystem::path& path) noexcept;

} // namespace bs::platform
