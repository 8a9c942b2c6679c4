#include "platform/known_folders.hpp"

#include <windows.h>
#include <shlobj.h>

#include "common/errors.hpp"
#include "win32_error.hpp"
#include "win32_text.hpp"

namespace bs::platform {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The folder the variable `name` names when that is absolute (a drive letter and a separator, or
// a network share), without trailing separators; empty otherwise.
std::string FromVariable(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
    if (length == 0 || length >= size) return {};
    value.resize(length);
    const bool drive = value.size() >= 3 && value[1] == L':' && IsSeparator(value[2]);
    const bool share = value.size() >= 3 && IsSeparator(value[0]) && IsSeparator(value[1]) && !IsSeparator(value[2]);
    if (!drive && !share) return {};
    while (value.size() > 3 && IsSeparator(value.back())) value.pop_back();
    return detail::Narrow(value);
}

std::string KnownFolder(const KNOWNFOLDERID& id, const char* what) {
    wchar_t* path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(id, 0, nullptr, &path);
    std::string folder = SUCCEEDED(result) && path != nullptr ? detail::Narrow(path) : std::string();
    CoTaskMemFree(path);
    if (folder.empty()) throw NotFoundError(std::string("The ") + what + " folder is not known.");
    return folder;
}

// Windows sets `variable` at logon to the folder the known-folder id names; a process may point it
// elsewhere, as the tests do to keep off the user's real folders.
std::string Folder(const wchar_t* variable, const KNOWNFOLDERID& id, const char* what) {
    std::string folder = FromVariable(variable);
    return folder.empty() ? KnownFolder(id, what) : folder;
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

std::string CommonAppDataFolder() { return Folder(L"ProgramData", FOLDERID_ProgramData, "common application data"); }
std::string LocalAppDataFolder() { return Folder(L"LOCALAPPDATA", FOLDERID_LocalAppData, "local application data"); }
std::string UserProfileFolder() { return Folder(L"USERPROFILE", FOLDERID_Profile, "user profile"); }

std::string RuntimeDataFolder() { return LocalAppDataFolder(); }

} // namespace bs::platform
