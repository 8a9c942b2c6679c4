#pragma once
// The user's and the machine's well-known folders. Every path is UTF-8; nothing is created.
// On POSIX they follow the XDG conventions (TMPDIR, HOME, XDG_DATA_HOME, XDG_DATA_DIRS), through
// which tests redirect them. On Windows the temporary folder is the system's (GetTempPathW, which
// reads TMP and TEMP) and the others are the known folders alone: variables such as USERPROFILE,
// LOCALAPPDATA or ProgramData are not read, so a parent process cannot move them (test programs
// link a folder lookup of their own instead, see src/known_folder_path_win32.hpp).
// Thread-safe as long as nobody changes the environment at the same time.
#include <string>

namespace bs::platform {

// The user's temporary folder, always ending in a separator. Windows: GetTempPathW.
// POSIX: $TMPDIR when set and non-empty, else "/tmp/".
std::string TempFolder();

// The machine-wide application-data folder (no trailing separator). Windows: FOLDERID_ProgramData.
// POSIX: the first absolute entry of $XDG_DATA_DIRS, else "/usr/local/share".
// Throws bs::NotFoundError when the system cannot name it.
std::string CommonAppDataFolder();

// The user's local application-data folder (no trailing separator). Windows: FOLDERID_LocalAppData.
// POSIX: $XDG_DATA_HOME when absolute, else $HOME/.local/share. Throws bs::NotFoundError when
// no home folder is known.
std::string LocalAppDataFolder();

// The user's profile (home) folder (no trailing separator). Windows: FOLDERID_Profile.
// POSIX: $HOME when absolute, else the password database's entry. Throws bs::NotFoundError
// when no home folder is known.
std::string UserProfileFolder();

// Where a desktop runtime keeps its per-user data (no trailing separator). Windows: the local
// application-data folder. Linux: $HOME/.config; macOS: $HOME/Library/Application Support.
// Throws bs::NotFoundError when no home folder is known.
std::string RuntimeDataFolder();

} // namespace bs::platform
