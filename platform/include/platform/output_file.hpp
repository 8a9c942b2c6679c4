#pragma once
// One file being written and then put in place: the data goes to a new file of a unique name in
// the target's folder (created exclusively, never through an existing name or link), which
// replaces whatever file or link stands at the target in one atomic rename once it is complete.
// Until then the target is untouched; a file that is not committed is removed again. Writers of
// the same target at the same time never fail because of each other: the last rename stays, and
// the target always holds one writer's whole content. Not thread-safe.
#include <cstdint>
#include <filesystem>
#include <span>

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

    // Creates the new file beside `target`, whose parent folder must exist (else
    // bs::NotFoundError "Could not find a part of the path '…'."); `size` is the size the file is
    // to reach. For a file of 1 MiB or more space is reserved in bounded steps, so a size from a
    // hostile header reserves little before data comes; smaller files are placed by the file
    // system as they are written. Other failures as platform/os_error.hpp describes.
    OutputFile(const std::filesystem::path& target, std::uint64_t size);
    ~OutputFile(); // removes the new file unless it was committed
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
};

} // namespace bs::platform
