/*
 * Asks the Windows shell for a known folder and copies the path into a string, empty on failure.
 */
#include "known_folder_path_win32.hpp"

#include <windows.h>
#include <shlobj.h>

namespace bs::platform::detail {

std::wstring KnownFolderPath(KnownFolder folder) {
    const KNOWNFOLDERID& id = folder == KnownFolder::Profile        ? FOLDERID_Profile
                              : folder == KnownFolder::LocalAppData ? FOLDERID_LocalAppData
                                                                    : FOLDERID_ProgramData;
    wchar_t* path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(id, 0, nullptr, &path);
    std::wstring found = SUCCEEDED(result) && path != nullptr ? std::wstring(path) : std::wstring();
    // The shell's buffer is the caller's to free, even when the call failed; null is accepted.
    CoTaskMemFree(path);
    return found;
}

} // namespace bs::platform::detail
