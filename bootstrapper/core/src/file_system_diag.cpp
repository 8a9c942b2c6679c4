/*
 * Reduces the state of a folder's drive to one result. CheckDrive gathers the facts and
 * DriveCheckCode ranks them: a missing root outweighs lack of space, which outweighs lack of full
 * control.
 */
#include "core/file_system_diag.hpp"

#include <limits>

#include "platform/drive.hpp"

namespace bs::core {
namespace {

constexpr std::int64_t kBytesPerMB = 1024 * 1024;

} // namespace

DriveCheckResult DriveCheckCode(bool hasFullControl, bool rootExists, std::uint64_t freeBytes,
                            std::int64_t requiredMB) noexcept {
    if (!rootExists) {
        return DriveCheckResult::Missing;
    }
    bool hasRoom = false;
    if (requiredMB < 0) {
        hasRoom = true;
    } else if (requiredMB <= std::numeric_limits<std::int64_t>::max() / kBytesPerMB) {
        hasRoom = freeBytes > static_cast<std::uint64_t>(requiredMB * kBytesPerMB);
    }
    if (!hasRoom) {
        return DriveCheckResult::NotEnoughSpace;
    }
    return hasFullControl ? DriveCheckResult::Ok : DriveCheckResult::NoFullControl;
}

DriveCheckResult WindowsFileSystemDiag::CheckDrive(const std::string& folder, std::int64_t requiredMB) {
    const bool hasFullControl = platform::HasFullControlRule(folder);
    const std::string root = platform::DriveRoot(folder);
    if (!platform::FolderExists(root)) {
        // Free space is not queried for a root that does not exist.
        return DriveCheckCode(hasFullControl, false, 0, requiredMB);
    }
    return DriveCheckCode(hasFullControl, true, platform::FreeBytesAvailable(root), requiredMB);
}

} // namespace bs::core
