#pragma once
// A forward-only source of bytes: the link type of the unpacking chain (file, decryption,
// decompression, tar data). Each source owns the one below it.
#include <cstddef>
#include <span>

namespace bs::package {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Fills the front of `buffer` and returns how many bytes were written; 0 only at the end.
    // Throws the error of the failing layer (bs::IoError, bs::InvalidDataError, ...).
    virtual std::size_t Read(std::span<std::byte> buffer) = 0;
};

} // namespace bs::package
