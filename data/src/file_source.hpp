#pragma once
// A file opened for sequential reading, as the first link of a read chain. Open failures become
// NotFoundError (missing), AccessDeniedError (refused, or a folder) or IoError; a failed read is
// an IoError; a requested stop ends the next read with CancelledError.
#include "data/byte_source.hpp"

#include <filesystem>
#include <fstream>
#include <stop_token>
#include <vector>

namespace bs::data::detail {

class FileSource final : public ByteSource {
public:
    // A `bufferSize` of 0 reads unbuffered: each Read goes straight to the file, and nothing is
    // allocated for the stream's own buffer.
    FileSource(const std::filesystem::path& path, std::size_t bufferSize, std::stop_token stop);
    std::size_t Read(std::span<std::byte> buffer) override;
    // Reads until `buffer` is full or the file ends; returns how many bytes were read.
    std::size_t ReadFull(std::span<std::byte> buffer);

private:
    std::filesystem::path path_;
    std::vector<char> buffer_;
    std::stop_token stop_;
    std::ifstream in_;
};

} // namespace bs::data::detail
