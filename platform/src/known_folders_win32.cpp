#include "platform/known_folders.hpp"

#include <windows.h>

#include "common/errors.hpp"
#include "known_folder_path_win32.hpp"
#include "win32_error.hpp"
#include "win32_text.hpp"

namespace bs::platform {
namespace {

// The known folder itself, never a variable of the environment: a parent process must not be able
// to move the cache, the saves or the runtime's data by setting USERPROFILE, LOCALAPPDATA or
// ProgramData.
std::string Folder(detail::KnownFolder folder, const char* what) {
    const std::wstring path = detail::KnownFolderPath(folder);
    if (path.empty()) throw NotFoundError(std::string("The ") + what + " folder is not known.");
    return detail::Narrow(path);
}

} // namespace

std::string TempFolder() {
    wchar_t buffer[MAX_PATH + 2];
    const DWORD length = GetTempPathW(MAX_PATH + 2, buffer);
    if (length == 0 || length > MAX_PATH + 1) detail::ThrowLastWin32Error("Read temporary folder", "");
    std::string folder = detail::Narrow(std::wstring_view(buffer, length));
    if (folder.back() != '\\') folder += '\\';
    return folder;
}

std::string CommonAppDataFolder() { return Folder(detail::KnownFolder::ProgramData, "common application data"); }
std::string LocalAppDataFolder() { return Folder(detail::KnownFolder::LocalAppData, "local application data"); }
std::string UserProfileFolder() { return Folder(detail::KnownFolder::Profile, "user profile"); }

std::string RuntimeDataFolder() { return LocalAppDataFolder(); }

} // namespace bs::platform
