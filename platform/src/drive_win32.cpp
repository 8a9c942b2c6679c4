/*
 * Answers the drive and folder questions on Windows: roots come from the shared Windows path
 * rules, the rest from the system. FolderExists turns a failure into false, while the free-space
 * and access-rule queries throw the Windows error.
 */
#include "platform/drive.hpp"

#include <windows.h>
#include <aclapi.h>

#include "win32_error.hpp"
#include "win32_text.hpp"
#include "platform/paths.hpp"

namespace bs::platform {

std::string PathRoot(std::string_view path) { return WindowsPathRoot(path); }

std::string DriveRoot(std::string_view folder) { return WindowsDriveRoot(folder); }

// The checked folder plays no part here; the root of the cache folder is the name shown.
std::string DriveNameForMessages(std::string_view, std::string_view cacheFolder) {
    return PathRoot(cacheFolder);
}

bool FolderExists(std::string_view path) noexcept {
    if (path.empty()) return false;
    const DWORD attributes = GetFileAttributesW(detail::LongPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::uint64_t FreeBytesAvailable(std::string_view path) {
    ULARGE_INTEGER available{};
    // The first result is what the calling user may still use, so a disk quota can make it smaller
    // than the free space of the volume.
    if (!GetDiskFreeSpaceExW(detail::Widen(path).c_str(), &available, nullptr, nullptr))
        detail::ThrowLastWin32Error("Read free space of", path);
    return available.QuadPart;
}

bool HasFullControlRule(std::string_view folder) {
    // The rules of a folder: a missing folder, or a file in its place, is not found.
    const DWORD attributes = GetFileAttributesW(detail::LongPath(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) detail::ThrowLastWin32Error("Read access rules of", folder);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        detail::ThrowWin32Error(ERROR_DIRECTORY, "Read access rules of", folder);
    // `dacl` will point into the block that `descriptor` owns, so only the descriptor is freed,
    // and not before the loop is done.
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring wide = detail::LongPath(folder);
    const DWORD error = GetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT,
                                              DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                              nullptr, &descriptor);
    if (error != ERROR_SUCCESS) detail::ThrowWin32Error(error, "Read access rules of", folder);
    bool found = false;
    // A folder without a rule list has no rule to match and gives false.
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount && !found; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) continue;
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        // The mask must equal kFullControlMask exactly, and a denying rule counts as much as an
        // allowing one. The result says that such a rule exists, for whatever account, not that
        // the current user has access.
        if (header->AceType == ACCESS_ALLOWED_ACE_TYPE)
            found = static_cast<const ACCESS_ALLOWED_ACE*>(ace)->Mask == kFullControlMask;
        else if (header->AceType == ACCESS_DENIED_ACE_TYPE)
            found = static_cast<const ACCESS_DENIED_ACE*>(ace)->Mask == kFullControlMask;
    }
    LocalFree(descriptor);
    return found;
}

} // namespace bs::platform
