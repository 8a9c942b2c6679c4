/*
 * Asks Windows for the running executable's path, converts it to UTF-8 and cuts the folder out of
 * it.
 */
#include "platform/program_folder.hpp"

#include <windows.h>

#include <vector>

#include "win32_error.hpp"
#include "win32_text.hpp"

namespace bs::platform {

std::string ProgramPath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
        if (length == 0) detail::ThrowLastWin32Error("Read program path", "");
        // A path that was cut off returns the full buffer size, so only a smaller length is
        // complete.
        if (length < size) return detail::Narrow(std::wstring_view(buffer.data(), length));
        buffer.resize(buffer.size() * 2);
    }
}

std::string ProgramFolder() {
    const std::string path = ProgramPath();
    // The last separator is kept: "C:\Games\a.exe" gives "C:\Games\".
    return path.substr(0, path.find_last_of("\\/") + 1);
}

} // namespace bs::platform
