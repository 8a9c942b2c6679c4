#pragma once
// One file being written and then put in place. Where something stands at the target, the data
// goes to a new file of a unique name in the target's folder (created exclusively, never through
// an existing name or link), which replaces whatever file or link stands at the target in one
// atomic rename once it is complete; until then the target is untouched. On POSIX, where nothing
// stands at the target, the file is created there directly (exclusively, so a writer that comes
// second takes the first way); it is in place from the start. A file that is not committed is
// removed again, one made at the target only while it is still the one there. Writers of the
// same target at the same time never fail because of each other: the file a rename put there
// last stays, whole, and until then the file made at the target, if any. Not thread-safe.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <utility>

namespace bs::platform {

class OutputFile final {
public:
    // True where Commit's rename replaces whatever stands at the target that is no folder (a
    // link or a special file too) as one step, never following it: POSIX. On Windows it replaces
    // files and file links only.
#ifdef _WIN32
    static constexpr bool ReplacesAnyNonFolder = false;
#else
    static constexpr bool ReplacesAnyNonFolder = true;
#endif

    // Creates the new file (at or beside `target`, see above), whose parent folder must exist (else
    // bs::NotFoundError "Could not find a part of the path '…'."); `size` is the size the file is
    // to reach. For a file of 1 MiB or more space is reserved in bounded steps, so a size from a
    // hostile header reserves little before data comes; smaller files are placed by the file
    // system as they are written. A folder at `target` is bs::IoError("Cannot create '…' because a
    // file or directory with the same name already exists."), before any file is made. Other
    // failures as platform/os_error.hpp describes.
    OutputFile(const std::filesystem::path& target, std::uint64_t size);
    ~OutputFile(); // removes the new file unless it was committed (see above)
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(std::span<const std::byte> data);
    // Sets the last-write time (a failure to set it is ignored), closes the file and renames it
    // over the target. A folder at the target is bs::IoError("Cannot create '…' because a file or
    // directory with the same name already exists.").
    void Commit(std::int64_t seconds, std::uint32_t nanoseconds);

private:
    void Reserve();
    void Close() noexcept;

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::intptr_t handle_ = -1; // the OS's handle of the open file; -1 once closed
    std::uint64_t size_;
    std::uint64_t written_ = 0;
    std::uint64_t reserved_ = 0;
    bool committed_ = false;
    // Device and file number of a file made at the target itself (temporary_ is then empty).
    std::optional<std::pair<std::uint64_t, std::uint64_t>> made_;
};

} // namespace bs::platform
