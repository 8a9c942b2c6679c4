/*
 * Creates a folder and its missing parents, leaving the access rules to inheritance. MakeFolder
 * tries the folder itself first and climbs only when Windows reports a missing path, stopping
 * below the root.
 */
#include "platform/private_folder.hpp"

#include <windows.h>

#include <string>

#include "common/errors.hpp"
#include "platform_errors.hpp"
#include "win32_error.hpp"
#include "win32_text.hpp"

namespace bs::platform {
namespace {

// Three characters or fewer covers "C:\", and separators alone cover the start of a share path.
bool IsRoot(const std::wstring& path) {
    return path.size() <= 3 || path.find_first_not_of(L"\\/") == std::wstring::npos;
}

// Creates `path` unless a folder is there already; parents first. The new folder inherits its
// parent's access rules.
void MakeFolder(const std::wstring& path) {
    if (CreateDirectoryW(path.c_str(), nullptr)) return;
    DWORD error = GetLastError();
    if (error == ERROR_PATH_NOT_FOUND) {
        const size_t slash = path.find_last_of(L"\\/", path.find_last_not_of(L"\\/"));
        // The slash stays on for the test: "C:\a" yields "C:\", a root, so the climb ends there.
        if (slash != std::wstring::npos && !IsRoot(path.substr(0, slash + 1))) {
            MakeFolder(path.substr(0, slash));
            if (CreateDirectoryW(path.c_str(), nullptr)) return;
            error = GetLastError();
        }
    }
    if (error == ERROR_ALREADY_EXISTS) {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        // A junction or folder link carries the reparse attribute and is refused.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
            return;
        throw detail::NotAFolderError(detail::Narrow(path));
    }
    detail::ThrowWin32Error(error, "Create folder", detail::Narrow(path));
}

} // namespace

// Trimming stops at three characters, because "C:" without its backslash would mean the current
// folder on that drive.
void CreatePrivateFolder(std::string_view path) {
    std::wstring folder = detail::Widen(path);
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    MakeFolder(folder);
}

} // namespace bs::platform
