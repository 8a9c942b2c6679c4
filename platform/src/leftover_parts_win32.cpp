#include "platform/leftover_parts.hpp"

#include <windows.h>

#include <string>
#include <vector>

#include "common/text.hpp"
#include "temporary_name.hpp"
#include "win32_text.hpp"

namespace bs::platform {
namespace {

// Removes the leftovers in `folder` (long form), then in its folders; a reparse point (link,
// junction, mount point) is neither entered nor removed.
std::size_t RemoveIn(const std::wstring& folder) {
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                       nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        return 0;
    }
    std::size_t removed = 0;
    std::vector<std::wstring> folders;
    do {
        const std::wstring name = found.cFileName;
        const DWORD attributes = found.dwFileAttributes;
        if (name == L"." || name == L".." || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            continue;
        }
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            folders.push_back(folder + L"\\" + name);
        } else if (detail::IsTemporarySiblingName(name) &&
                   ::DeleteFileW((folder + L"\\" + name).c_str())) {
            ++removed; // a file still open for writing (no sharing) cannot be deleted and stays
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    for (const std::wstring& below : folders) {
        removed += RemoveIn(below);
    }
    return removed;
}

} // namespace

std::size_t RemoveLeftoverParts(const std::filesystem::path& folder) {
    std::wstring wide = detail::LongPath(Utf8FromPath(folder));
    while (wide.size() > 7 && (wide.back() == L'\\' || wide.back() == L'/')) {
        wide.pop_back();
    }
    return RemoveIn(wide);
}

} // namespace bs::platform
