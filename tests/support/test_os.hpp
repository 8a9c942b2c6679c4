#pragma once
// The few OS calls the tests make themselves, in one form for POSIX and Windows: environment
// variables, the variables through which the code finds the user's folders, the process id, a
// fresh private folder, symbolic links, a file's write time and whether the tests run with the
// rights to read and delete anything (root; on Windows never assumed).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

// No system headers here: windows.h macros (LoadIcon, LoadBitmap, ...) would rename the
// tests' own names.
namespace bs::test {

// Environment variables, names and values in UTF-8. On Windows an empty value removes the
// variable (the C runtime keeps no empty ones).
std::optional<std::string> GetEnv(const std::string& name);
void SetEnv(const std::string& name, const std::string& value);
void UnsetEnv(const std::string& name);

// A variable through which the code under test finds one of the user's folders, and the folder of
// the scratch root it points at in tests; an empty `below` means unset (derived from the others).
struct FolderVariable {
    const char* name;
    const char* below;
};
// This system's folder variables (POSIX: TMPDIR, HOME, the XDG ones; Windows: TEMP and TMP).
const std::vector<FolderVariable>& FolderVariables();

int ProcessId();
// True where file permissions do not bind the tests (POSIX root).
bool IgnoresPermissions();
// A new, empty folder of a random name below `parent`.
std::filesystem::path MakeUniqueFolder(const std::filesystem::path& parent, const std::string& prefix);
// A symbolic link at `link` to `target` (a folder link when `folder`). MinGW's libstdc++ does not
// implement std::filesystem's link creation, so Windows calls CreateSymbolicLinkW (without
// administrator rights where developer mode allows it). The error where links cannot be made, or
// (Wine) where the new link cannot be found again.
std::error_code MakeSymlink(const std::filesystem::path& target, const std::filesystem::path& link, bool folder);

// The last write time of `file` itself (a link is not followed where the system can tell), in
// whole seconds since 1970; -1 when it cannot be read.
std::int64_t WriteTimeSeconds(const std::filesystem::path& file);

// `path` in a form the file calls take beyond 260 characters: on Windows absolute, with "\\?\"
// in front and backslashes only (the tests have no long-path manifest); elsewhere unchanged.
std::filesystem::path LongForm(const std::filesystem::path& path);

} // namespace bs::test
