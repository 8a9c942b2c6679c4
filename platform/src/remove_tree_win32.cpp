/*
 * Deletes a file, a link or a whole folder tree on Windows. RemoveTree turns the path into its
 * long form and reads its attributes; RemoveEntry then empties a real folder depth first and
 * deletes the entry itself, handing each child the attributes found in the listing.
 */
#include "platform/remove_tree.hpp"

#include <windows.h>

#include <string>

#include "win32_error.hpp"
#include "win32_text.hpp"

namespace bs::platform {
namespace {

bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool IsFolder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// A read-only file is refused with access denied, so the attribute is cleared and the deletion
// tried once more. If clearing fails, the first error is the one reported.
void DeleteFileEntry(const std::wstring& path, DWORD attributes) {
    if (DeleteFileW(path.c_str())) return;
    DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
        SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY})) {
        if (DeleteFileW(path.c_str())) return;
        error = GetLastError();
    }
    detail::ThrowWin32Error(error, "Delete file", detail::Narrow(detail::ShownPath(path)));
}

void DeleteFolderEntry(const std::wstring& path) {
    if (!RemoveDirectoryW(path.c_str()))
        detail::ThrowLastWin32Error("Delete folder", detail::Narrow(detail::ShownPath(path)));
}

// Deletes one entry; a reparse point (symbolic link, junction, mount point) is removed itself
// and never entered.
void RemoveEntry(const std::wstring& path, DWORD attributes) {
    if (IsFolder(attributes) && !IsLink(attributes)) {
        WIN32_FIND_DATAW found{};
        HANDLE search = FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
        if (search == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            // A listing without a single entry reports this code and counts as an empty folder.
            if (error != ERROR_FILE_NOT_FOUND)
                detail::ThrowWin32Error(error, "List folder", detail::Narrow(detail::ShownPath(path)));
        } else {
            try {
                do {
                    const std::wstring name = found.cFileName;
                    if (name == L"." || name == L"..") continue;
                    RemoveEntry(path + L"\\" + name, found.dwFileAttributes);
                } while (FindNextFileW(search, &found));
            } catch (...) {
                FindClose(search);
                throw;
            }
            // Read before FindClose, which may overwrite it. ERROR_NO_MORE_FILES is the normal end
            // of a listing.
            const DWORD error = GetLastError();
            FindClose(search);
            if (error != ERROR_NO_MORE_FILES)
                detail::ThrowWin32Error(error, "List folder", detail::Narrow(detail::ShownPath(path)));
        }
    }
    // A link to a folder carries the directory attribute too and needs RemoveDirectoryW, which
    // removes the link and leaves its target alone.
    if (IsFolder(attributes)) DeleteFolderEntry(path);
    else DeleteFileEntry(path, attributes);
}

} // namespace

// Returns false when nothing stands at the path. Trailing separators are trimmed only above 7
// characters, the length of "\\?\C:\", so a drive root keeps its backslash.
bool RemoveTree(std::string_view path) {
    // The long form, so that trees deeper than MAX_PATH characters can be deleted too.
    std::wstring wide = detail::LongPath(path);
    while (wide.size() > 7 && (wide.back() == L'\\' || wide.back() == L'/')) wide.pop_back();
    // For a link these are the attributes of the link itself, not of its target.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
        detail::ThrowWin32Error(error, "Delete", path);
    }
    RemoveEntry(wide, attributes);
    return true;
}

} // namespace bs::platform
