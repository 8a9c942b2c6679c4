#include "platform/known_folders.hpp"

#include <windows.h>
#include <shlobj.h>

#include "common/errors.hpp"
#include "win32_error.hpp"
#include "win32_text.hpp"

namespace bs::platform {
namespace {

std::string KnownFolder(const KNOWNFOLDERID& id, const char* what) {
    wchar_t* path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(id, 0, nullptr, &path);
    std::string folder = SUCCEEDED(result) && path != nullptr ? detail::Narrow(path) : std::string();
    CoTaskMemFree(path);
    if (folder.empty()) throw NotFoundError(std::string("The ") + what + " folder is not known.");
    return folder;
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

std::string CommonAppDataFolder() { return KnownFolder(FOLDERID_ProgramData, "common application data"); }
std::string LocalAppDataFolder() { return KnownFolder(FOLDERID_LocalAppData, "local application data"); }
std::string UserProfileFolder() { return KnownFolder(FOLDERID_Profile, "user profile"); }

std::string RuntimeDataFolder() { return LocalAppDataFolder(); }

} // namespace bs::platform
