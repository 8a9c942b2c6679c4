#include "win32_error.hpp"

#include <windows.h>

#include <string>

#include "common/errors.hpp"
#include "win32_text.hpp"

namespace bs::platform::detail {
namespace {

std::string SystemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length != 0 ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    if (text.empty()) return "Win32 error " + std::to_string(code) + ".";
    return Narrow(text);
}

} // namespace

void ThrowWin32Error(unsigned long code, std::string_view operation, std::string_view path) {
    const std::string quoted = "'" + std::string(path) + "'";
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        throw NotFoundError("Could not find a part of the path " + quoted + ".");
    case ERROR_ACCESS_DENIED:
        throw AccessDeniedError("Access to the path " + quoted + " is denied.");
    default:
        break;
    }
    std::string message(operation);
    if (!path.empty()) message += " " + quoted;
    message += " failed: " + SystemMessage(code);
    throw IoError(message);
}

void ThrowLastWin32Error(std::string_view operation, std::string_view path) {
    ThrowWin32Error(GetLastError(), operation, path);
}

} // namespace bs::platform::detail
