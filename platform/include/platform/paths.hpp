#pragma once
// The path rules that differ between systems, written once. Pure, safe from any thread.
#include <filesystem>
#include <string>
#include <string_view>

namespace bs::platform {

// The rules of the system the program runs on.
struct PathRules {
    char Separator;            // '\' on Windows, '/' on POSIX
    bool DriveLetterRoots;     // "C:" begins a rooted path (Windows)
    bool CaseInsensitiveNames; // names are compared without regard to case (Windows)
    const char* ExecutableSuffix; // ".exe" on Windows, "" on POSIX
};
extern const PathRules kNativePathRules;

// True when two names of entries in one folder name the same entry by the system's rule: exactly
// equal on POSIX; equal without regard to case on Windows (the file system's own ordinal
// comparison, which covers every alphabet).
bool SameName(const std::filesystem::path& a, const std::filesystem::path& b);

// The Windows root rules as text, so they can be tested on every system.
// "C:\x" -> "C:\", "C:" -> "C:", "\\server\share\x" -> "\\server\share", "\x" -> "\",
// "x" -> "". "/" counts as a separator and comes back as "\".
std::string WindowsPathRoot(std::string_view path);

// The drive check's root: a one-character folder gives that letter and ":\"; otherwise the root
// part, "\" appended to a bare "X:". Throws bs::ArgumentError for an empty root, a network share
// or a root that does not begin with a letter A-Z.
std::string WindowsDriveRoot(std::string_view folder);

} // namespace bs::platform
