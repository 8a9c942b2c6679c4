#pragma once
// The one place the Windows side asks the system for a known folder. It lives alone in
// known_folder_path_win32.cpp so that a test program can link its own definition in place of the
// system's (tests/support does, to find the folders in a scratch folder); the shipped program
// has only the system's.
#include <string>

namespace bs::platform::detail {

enum class KnownFolder { Profile, LocalAppData, ProgramData };

// The folder's path as the system names it (SHGetKnownFolderPath, not created), UTF-16; empty
// when the system cannot name it.
std::wstring KnownFolderPath(KnownFolder folder);

} // namespace bs::platform::detail
