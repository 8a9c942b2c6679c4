#pragma once
// Reads the entries of a tar stream (ustar, PAX, GNU and V7 headers) in archive order. The
// source (decryption and decompression) runs on a thread of its own, a bounded number of blocks
// ahead of the reader, so memory stays flat. One reader thread only. Destroying the reader stops
// and joins that thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>

#include "io/byte_source.hpp"

namespace bs::package {

enum class TarEntryKind { RegularFile, Directory, HardLink, SymbolicLink, BlockDevice, CharacterDevice, Fifo, Other };

struct TarEntryHeader;

// The entry's kind as the write errors name it ("HardLink", "SymbolicLink", ...); a type flag
// that no kind is named for gives its number.
std::string TarEntryKindName(const TarEntryHeader& header);

struct TarEntryHeader {
    std::string Name;              // full UTF-8 name from the headers (long names resolved)
    TarEntryKind Kind = TarEntryKind::RegularFile;
    char TypeFlag = '0';           // the header's type flag
    std::uint64_t Size = 0;        // bytes of data that follow (0 for links, devices, fifos, folders)
    std::int64_t ModificationTime = 0; // seconds since 1970-01-01 UTC
    std::uint32_t ModificationNanoseconds = 0;
};

class TarReader final {
public:
    // Takes ownership of `source`, the uncompressed tar stream. Starts decoding at once.
    TarReader(std::unique_ptr<io::ByteSource> source, std::stop_token token = {});
    ~TarReader();
    TarReader(const TarReader&) = delete;
    TarReader& operator=(const TarReader&) = delete;

    // The next entry's header, or nullopt at the end-of-archive block. The data of the previous
    // entry that was not read is skipped. Throws the stream's error: a stream that ends before
    // the end-of-archive block is bs::InvalidDataError("Unable to read beyond the end of the stream.").
    std::optional<TarEntryHeader> NextEntry();

    // The next part of the current entry's data (of any length), valid until the next call; empty
    // at its end.
    std::span<const std::byte> ReadData();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace bs::package
