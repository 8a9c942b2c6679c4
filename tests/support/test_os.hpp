#pragma once
// The few OS calls the tests make themselves, in one form for POSIX and Windows: environment
// variables, the variables through which the code finds the user's folders, the process id, a
// fresh private folder, symbolic links, a file's write time and whether the tests run with the
// rights to read and delete anything (root; on Windows never assumed), taking rights away, whether
// a folder is private to the user, and the display language.
#include <cstdint>
#include <filesystem>
#include <memory>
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
// This system's folder variables (POSIX: TMPDIR, HOME, the XDG ones; Windows: TEMP, TMP,
// USERPROFILE, LOCALAPPDATA, APPDATA and ProgramData).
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

// Takes from the calling user the right to add entries to `folder` (DenyWriting) or to read
// `file` (DenyReading): POSIX through the mode bits; Windows through a protected access rule list
// that allows the user reading and listing only, or nothing. Then checks that the system refuses;
// where it does not, the rights are given back and the answer says why (POSIX root; Wine, which
// keeps no access rules on files). nullopt: the right is gone until AllowAll.
std::optional<std::string> DenyWriting(const std::filesystem::path& folder);
std::optional<std::string> DenyReading(const std::filesystem::path& file);
// Gives the calling user all rights on `path` again (Windows: the rules it inherits). Never throws.
void AllowAll(const std::filesystem::path& path) noexcept;

// True when nobody but the calling user (and on Windows the system itself) may read, write or
// enter `folder`: POSIX mode bits for group and others all clear; Windows an access rule list
// that allows no other account anything.
bool IsPrivateToUser(const std::filesystem::path& folder);

// Keeps `file` (made when missing) open so that nobody may delete or rename it until the returned
// object is gone: Windows opens it without sharing deletion. POSIX cannot refuse a deletion that
// way and returns nullptr.
std::shared_ptr<void> HoldAgainstDeletion(const std::filesystem::path& file);

// True when the tests run under Wine rather than on Windows itself.
bool RunsUnderWine();

// The root (such as E:\) of a drive letter that no drive has, for paths on a missing drive; nullopt
// where paths have no drive letters (POSIX) or every letter is taken.
std::optional<std::string> MissingDriveRoot();

// Makes `culture` ("el-GR", "en-US") the display language the code under test reads, for this
// process, and returns what to pass back later to undo it. POSIX: LC_ALL (the returned value is
// its old one, "" for unset). Windows keeps one display language per user, which a test must not
// change: under Wine the user's language is kept per process and set through ntdll; on Windows
// itself only the user's own language can be had. nullopt when the language could not be set.
std::optional<std::string> SetUiLanguage(const std::string& culture);
#ifdef _WIN32
// The first of the user's preferred display languages ("el-GR"), as the product reads it.
std::string UserUiLanguage();
#endif
void RestoreUiLanguage(const std::string& previous);

// An expected path written with "|" where the code under test puts the system's separator ("\" on
// Windows, "/" elsewhere); separators written as such stay as they are.
std::string NativeSeparators(std::string text);

// `path` in a form the file calls take beyond 260 characters: on Windows absolute, with "\\?\"
// in front and backslashes only (the tests have no long-path manifest); elsewhere unchanged.
std::filesystem::path LongForm(const std::filesystem::path& path);

} // namespace bs::test
