#pragma once
// The user's and the machine's well-known folders. Every path is UTF-8; nothing is created.
// Each can be redirected through the environment, which is how tests keep off real folders: on
// POSIX they follow the XDG conventions (TMPDIR, HOME, XDG_DATA_HOME, XDG_DATA_DIRS); on Windows
// the variables that Windows sets at logon to the same folders (TMP, TEMP, USERPROFILE,
// LOCALAPPDATA, ProgramData) take precedence when they name an absolute folder.
// Thread-safe as long as nobody changes the environment at the same time.
#include <string>

namespace bs::platform {

// The user's temporary folder, always ending in a separator. Windows: GetTempPathW.
// POSIX: $TMPDIR when set and non-empty, else "/tmp/".
std::string TempFolder();

// The machine-wide application-data folder (no trailing separator). Windows: %ProgramData%, else
// FOLDERID_ProgramData.
// POSIX: the first absolute entry of $XDG_DATA_DIRS, else "/usr/local/share".
// Throws bs::NotFoundError when the system cannot name it.
std::string CommonAppDataFolder();

// The user's local application-data folder (no trailing separator). Windows: %LOCALAPPDATA%, else
// FOLDERID_LocalAppData.
// POSIX: $XDG_DATA_HOME when absolute, else $HOME/.local/share. Throws bs::NotFoundError when
// no home folder is known.
std::string LocalAppDataFolder();

// The user's profile (home) folder (no trailing separator). Windows: %USERPROFILE%, else
// FOLDERID_Profile.
// POSIX: $HOME when absolute, else the password database's entry. Throws bs::NotFoundError
// when no home folder is known.
std::string UserProfileFolder();

// Where a desktop runtime keeps its per-user data (no trailing separator). Windows: the local
// application-data folder. Linux: $HOME/.config; macOS: $HOME/Library/Application Support.
// Throws bs::NotFoundError when no home folder is known.
std::string RuntimeDataFolder();

} // namespace bs::platform
