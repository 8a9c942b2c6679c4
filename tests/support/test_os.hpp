#pragma once
// The few OS calls the tests make themselves, in one form for POSIX and Windows: environment
// variables, the process id, a fresh private folder, symbolic links and whether the tests run
// with the rights to read and delete anything (root; on Windows never assumed).
#include <filesystem>
#include <string>
#include <system_error>

// No system headers here: windows.h macros (LoadIcon, LoadBitmap, ...) would rename the
// tests' own names.
namespace bs::test {

void SetEnv(const std::string& name, const std::string& value);
void UnsetEnv(const std::string& name);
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

// `path` in a form the file calls take beyond 260 characters: on Windows absolute, with "\\?\"
// in front and backslashes only (the tests have no long-path manifest); elsewhere unchanged.
std::filesystem::path LongForm(const std::filesystem::path& path);

} // namespace bs::test
