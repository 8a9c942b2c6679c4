/*
 * Converts between UTF-8 and UTF-16 and adds or removes the "\\?\" prefix that lifts the MAX_PATH
 * limit. Both converters call the system twice, first for the length and then to fill a string of
 * that size.
 */
#include "win32_text.hpp"

#include <windows.h>

namespace bs::platform::detail {

std::wstring Widen(std::string_view text) {
    // The system call treats a length of 0 as an error, so empty text is answered here.
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::wstring LongPath(std::string_view path) {
    std::wstring wide = Widen(path);
    if (wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0 || wide.empty()) return wide;
    // Windows does not resolve relative parts behind the prefix, so the path is made absolute
    // first. This size includes the closing NUL, the later `length` does not: "C:\a" gives 5, then
    // 4.
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return wide;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return wide;
    full.resize(length);
    // "\\server\share" becomes "\\?\UNC\server\share".
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::wstring ShownPath(std::wstring_view path) {
    // Tested first, because this prefix also begins with the shorter one below.
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + std::wstring(path.substr(8));
    if (path.rfind(L"\\\\?\\", 0) == 0) return std::wstring(path.substr(4));
    return std::wstring(path);
}

} // namespace bs::platform::detail
