#pragma once
// libarchive's tar reader (tar format only, no filters, UTF-8 names) over a ByteSource. Used by
// one thread at a time. Any warning is an error: a name libarchive could not take whole is never
// handed on in a shortened form.
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include "package/byte_source.hpp"
#include "package/tar_reader.hpp"

struct archive;

namespace bs::package {

class ArchiveInput final {
public:
    explicit ArchiveInput(ByteSource& source);
    ~ArchiveInput();
    ArchiveInput(const ArchiveInput&) = delete;
    ArchiveInput& operator=(const ArchiveInput&) = delete;

    // The next header, or nullopt at the end-of-archive block.
    std::optional<TarEntryHeader> Next();
    // Copies up to buffer.size() bytes of the current entry's data; 0 at its end.
    std::size_t ReadData(std::span<std::byte> buffer);

private:
    static long ReadCallback(struct archive* a, void* self, const void** out);
    [[noreturn]] void Fail();

    ByteSource& source_;
    struct archive* archive_ = nullptr;
    std::vector<std::byte> buffer_;
    std::exception_ptr sourceError_;
    std::uint64_t delivered_ = 0;
    bool opened_ = false;
};

} // namespace bs::package
