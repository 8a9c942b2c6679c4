#pragma once
// The cache drive check: is the folder's drive there, does it have room, and does the folder
// carry a full-control access rule. Shows nothing and changes nothing.
#include <cstdint>
#include <string>

namespace bs::core {

// Results, in the order they are decided; the values are those the check is described with.
enum class DriveCheckResult : std::int32_t {
    Ok = 0,              // drive present, room, full-control rule
    Missing = 1,         // the folder's drive root does not exist
    NoFullControl = 2,   // room, but no rule with exactly the full-control mask
    NotEnoughSpace = 3,  // free space not strictly above the requirement
};

// The service interface, so that the cache preparation can be tested with a fake.
class IFileSystemDiag {
public:
    virtual ~IFileSystemDiag() = default;
    // The result for `folder` (UTF-8) and `requiredMB` (units of 1048576 bytes).
    virtual DriveCheckResult CheckDrive(const std::string& folder, std::int64_t requiredMB) = 0;
};

// Stateless; any thread. Reads the folder's access rules first, so a folder that does not exist
// or whose rules cannot be read throws the platform's error before any code is given; a folder
// whose root is not a local drive root throws bs::ArgumentError; an unreadable free space throws.
class WindowsFileSystemDiag final : public IFileSystemDiag {
public:
    DriveCheckResult CheckDrive(const std::string& folder, std::int64_t requiredMB) override;
};

// The decision once the facts are known: Missing without the root, NotEnoughSpace unless
// `freeBytes` is strictly above requiredMB × 1048576 (a negative requirement is always met; one
// beyond every drive never is), else Ok with the full-control rule and NoFullControl without.
DriveCheckResult DriveCheckCode(bool hasFullControl, bool rootExists, std::uint64_t freeBytes,
                            std::int64_t requiredMB) noexcept;

} // namespace bs::core
