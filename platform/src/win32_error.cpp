/*
 * Turns Win32 error codes into bs:: exceptions. Codes for missing, forbidden and already existing
 * paths get exception types of their own, partly depending on the role, and the others become an
 * IoFailure with the system's message.
 */
#include "win32_error.hpp"

#include <windows.h>

#include <string>

#include "common/errors.hpp"
#include "win32_text.hpp"

namespace bs::platform::detail {
namespace {

std::string SystemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    // The system allocates the buffer, hence the cast and the LocalFree. No arguments are passed,
    // so placeholders such as %1 must be left in the text.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // On failure the text stays empty and the number stands in: code 5 gives "Win32 error 5."
    std::wstring text = length != 0 ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    if (text.empty()) return "Win32 error " + std::to_string(code) + ".";
    return Narrow(text);
}

} // namespace

void ThrowWin32Error(unsigned long code, std::string_view operation, std::string_view path,
                     PathRole role) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
        if (role == PathRole::File) throw FileNotFound(path);
        [[fallthrough]];
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY: // a folder was expected: missing, or a file stands there
        throw PathPartNotFound(path);
    case ERROR_ACCESS_DENIED:
        throw PathAccessDenied(path);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        // For a folder an existing name has no type of its own and ends as an IoFailure.
        if (role == PathRole::File) throw FileAlreadyExists(path);
        break;
    default:
        break;
    }
    throw IoFailure(operation, path, SystemMessage(code));
}

void ThrowLastWin32Error(std::string_view operation, std::string_view path, PathRole role) {
    ThrowWin32Error(GetLastError(), operation, path, role);
}

} // namespace bs::platform::detail
