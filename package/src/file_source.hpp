#pragma once
// Reads a file front to back. Open failures become bs::NotFoundError / bs::AccessDeniedError /
// bs::IoError with the path in the message.
#include <cstdio>
#include <filesystem>

#include "package/byte_source.hpp"

namespace bs::package {

class FileSource final : public ByteSource {
public:
    explicit FileSource(const std::filesystem::path& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::size_t Read(std::span<std::byte> buffer) override;

private:
    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
};

} // namespace bs::package
