#pragma once
// A file opened for sequential reading, the first link of a read chain. Open and read failures
// are the errors platform/ maps them to (a missing file "Could not find file '…'.", a missing
// folder on its way "Could not find a part of the path '…'.", a refusal or a folder "Access to
// the path '…' is denied.", paths in UTF-8); a requested stop ends the next read with
// bs::CancelledError. Reads go straight to the file, without a buffer of its own; others may read,
// write and (on Windows too) replace or delete the file while it is open.
#include "io/byte_source.hpp"

#include <cstdio>
#include <filesystem>
#include <stop_token>

namespace bs::io {

class FileSource final : public ByteSource {
public:
    explicit FileSource(const std::filesystem::path& path, std::stop_token stop = {});
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::size_t Read(std::span<std::byte> buffer) override;
    // Reads start again at the first byte of the file this source opened (the same file, even
    // when another has been put at its path meanwhile).
    void Rewind();

private:
    std::filesystem::path path_;
    std::stop_token stop_;
    std::FILE* file_ = nullptr;
};

} // namespace bs::io
