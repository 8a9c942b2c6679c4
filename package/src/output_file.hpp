#pragma once
// One new file being written: created new (never through an existing name or link), space
// reserved ahead of the data as it arrives, last-write time set at the end. Not thread-safe.
#include <cstdint>
#include <filesystem>
#include <span>

namespace bs::package {

class OutputFile final {
public:
    // Creates `path`, which must not exist; `size` is the size the file is to reach. Space is
    // reserved in bounded steps, so a size from a hostile header reserves little before data comes.
    OutputFile(const std::filesystem::path& path, std::uint64_t size);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(std::span<const std::byte> data);
    // Sets the last-write time and closes the file; a failure to set the time is ignored.
    void Finish(std::int64_t seconds, std::uint32_t nanoseconds);

private:
    void Reserve();

    std::filesystem::path path_;
    [[maybe_unused]] int fd_ = -1;            // POSIX
    [[maybe_unused]] void* handle_ = nullptr; // Windows
    std::uint64_t size_;
    std::uint64_t written_ = 0;
    std::uint64_t reserved_ = 0;
};

} // namespace bs::package
