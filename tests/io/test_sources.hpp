#pragma once
// Sources for the io tests: bytes handed out a few at a time, then an optional error, with a
// count of the reads that reached the error.
#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "io/byte_source.hpp"

namespace bs::io::test {

class ScriptedSource final : public ByteSource {
public:
    ScriptedSource(std::string bytes, std::size_t step, std::exception_ptr error = nullptr)
        : bytes_(std::move(bytes)), step_(step), error_(std::move(error)) {}
    std::size_t Read(std::span<std::byte> buffer) override {
        const std::size_t n = std::min({buffer.size(), bytes_.size() - position_, step_});
        if (n == 0 && !buffer.empty() && error_) {
            ++errorReads;
            std::rethrow_exception(error_);
        }
        std::memcpy(buffer.data(), bytes_.data() + position_, n);
        position_ += n;
        return n;
    }
    int errorReads = 0;

private:
    std::string bytes_;
    std::size_t position_ = 0;
    std::size_t step_;
    std::exception_ptr error_;
};

// Everything `source` yields, read `chunk` bytes at a time.
inline std::string ReadAll(ByteSource& source, std::size_t chunk = 1000) {
    std::string text;
    std::string buffer(chunk, '\0');
    while (const std::size_t n = source.Read(std::as_writable_bytes(std::span(buffer)))) text.append(buffer, 0, n);
    return text;
}

} // namespace bs::io::test
