#pragma once
// A pull source of bytes: the link type of the read chains (file, decryption, decompression, JSON).
#include <cstddef>
#include <istream>
#include <span>
#include <string_view>

namespace bs::data {

// Read() fills up to buffer.size() bytes and returns how many; 0 means the end. Errors are thrown.
// A source is used by one thread at a time.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::size_t Read(std::span<std::byte> buffer) = 0;
};

// Bytes held by the caller; the caller keeps them alive while the source is used.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::size_t Read(std::span<std::byte> buffer) override;

private:
    std::string_view bytes_;
};

// A standard input stream; a failed read (badbit) throws bs::IoError.
class StreamSource final : public ByteSource {
public:
    explicit StreamSource(std::istream& in) : in_(in) {}
    std::size_t Read(std::span<std::byte> buffer) override;

private:
    std::istream& in_;
};

} // namespace bs::data
