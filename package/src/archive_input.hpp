#pragma once
// libarchive's tar reader (tar format only, no filters) over a read-ahead source, whose blocks the
// read callback hands over without copying. Names come as the archive spells them, in UTF-8. Used
// by one thread at a time. Any warning is an error: a name libarchive could not take whole is
// never handed on shortened.
#include <archive.h>

#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include "io/read_ahead_source.hpp"
#include "handed_bytes.hpp"
#include "platform/archive_locale.hpp"
#include "package/tar_reader.hpp"

struct archive_entry;

namespace bs::package {

class ArchiveInput final {
public:
    explicit ArchiveInput(io::ReadAheadSource& source);
    ~ArchiveInput();
    ArchiveInput(const ArchiveInput&) = delete;
    ArchiveInput& operator=(const ArchiveInput&) = delete;

    // The next header, or nullopt at the end-of-archive block.
    std::optional<TarEntryHeader> Next();
    // Copies up to buffer.size() bytes of the current entry's data; 0 at its end.
    std::size_t ReadData(std::span<std::byte> buffer);
    // The next part of the current entry's data where it lies, without a copy, valid until the
    // next call; empty at its end. Not for sparse entries: only ReadData fills their holes.
    std::span<const std::byte> ReadDataInPlace();

private:
    static la_ssize_t ReadCallback(struct archive* a, void* self, const void** out);
    [[noreturn]] void Fail();
    void KeepTail(std::span<const std::byte> block);
    // The type flag of the header libarchive has just read.
    char TypeFlag(struct archive_entry* entry) const;
    // True when the header read that began at `headerStart` ended on an end-of-archive block.
    bool EndBlockConsumed(std::int64_t headerStart) const;
    // True when the source ended cleanly and libarchive consumed every byte it was given.
    bool AllConsumedAtTheEnd() const;

    io::ReadAheadSource& source_;
    platform::ArchiveLocale locale_;
    struct archive* archive_ = nullptr;
    std::exception_ptr sourceError_;
    HandedBytes handed_;
    std::array<std::byte, 512> tail_{}; // the last bytes handed to libarchive
    std::optional<std::uint64_t> headerStart_; // where the header read in progress began
    bool sourceEnded_ = false;
    bool opened_ = false;
};

} // namespace bs::package
