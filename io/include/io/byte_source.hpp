#pragma once
// A pull source of bytes: the link type of every read chain (file, decryption, decompression,
// read-ahead, JSON, tar). A source that wraps another owns it.
#include <cstddef>
#include <istream>
#include <span>
#include <string_view>

namespace bs::io {

// Read() fills the front of `buffer` and returns how many bytes it wrote; 0 only at the end (or
// for an empty buffer). Errors are thrown as bs:: errors. A source is used by one thread at a time.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::size_t Read(std::span<std::byte> buffer) = 0;
    // The next bytes: read into `scratch`, or, by a source that holds them already, lent from its
    // own buffer (of any length) until the next call. Empty only at the end.
    virtual std::span<const std::byte> ReadSome(std::span<std::byte> scratch) { return scratch.first(Read(scratch)); }
};

// Reads until `buffer` is full or `source` ends; returns how many bytes were read.
std::size_t ReadFull(ByteSource& source, std::span<std::byte> buffer);

// Bytes held by the caller, who keeps them alive while the source is used.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::size_t Read(std::span<std::byte> buffer) override;

private:
    std::string_view bytes_;
};

// A standard input stream the caller keeps alive; a failed read (badbit) throws bs::IoError.
class StreamSource final : public ByteSource {
public:
    explicit StreamSource(std::istream& in) : in_(in) {}
    std::size_t Read(std::span<std::byte> buffer) override;

private:
    std::istream& in_;
};

// A non-owning view of a source the caller keeps alive, for chains that must own their source.
class BorrowedSource final : public ByteSource {
public:
    explicit BorrowedSource(ByteSource& inner) : inner_(inner) {}
    std::size_t Read(std::span<std::byte> buffer) override { return inner_.Read(buffer); }

private:
    ByteSource& inner_;
};

} // namespace bs::io
