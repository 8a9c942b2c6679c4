// The known-folder lookup of the test programs, linked in place of the platform's own (which then
// stays out of the program): the folder named by the variable the scratch environment points into
// its root (USERPROFILE, LOCALAPPDATA, ProgramData), else the system's known folder. Keeps the
// tests off the real user's and machine's folders on Windows itself; the shipped program never
// reads these variables.
#include "known_folder_path_win32.hpp"

#include <windows.h>
#include <shlobj.h>

namespace bs::platform::detail {
namespace {

std::wstring Variable(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
    value.resize(length < size ? length : 0);
    return value;
}

} // namespace

std::wstring KnownFolderPath(KnownFolder folder) {
    const bool profile = folder == KnownFolder::Profile;
    const bool local = folder == KnownFolder::LocalAppData;
    std::wstring path = Variable(profile ? L"USERPROFILE" : local ? L"LOCALAPPDATA" : L"ProgramData");
    if (!path.empty()) return path;
    wchar_t* known = nullptr;
    const KNOWNFOLDERID& id = profile ? FOLDERID_Profile : local ? FOLDERID_LocalAppData : FOLDERID_ProgramData;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &known)) && known != nullptr) path = known;
    CoTaskMemFree(known);
    return path;
}

} // namespace bs::platform::detail
