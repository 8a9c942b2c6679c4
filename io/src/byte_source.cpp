/*
 * Implements the memory and stream sources, and the loop that joins short reads into a full one.
 */
#include "io/byte_source.hpp"

#include "common/errors.hpp"

#include <algorithm>
#include <cstring>

namespace bs::io {

std::size_t ReadFull(ByteSource& source, std::span<std::byte> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const std::size_t n = source.Read(buffer.subspan(done));
        // Zero can only mean the end here, since the span passed is never empty.
        if (n == 0) break;
        done += n;
    }
    return done;
}

std::size_t MemorySource::Read(std::span<std::byte> buffer) {
    const std::size_t n = std::min(buffer.size(), bytes_.size());
    if (n > 0) std::memcpy(buffer.data(), bytes_.data(), n);
    bytes_.remove_prefix(n);
    return n;
}

std::size_t StreamSource::Read(std::span<std::byte> buffer) {
    // A read cut short by the end sets eofbit and failbit, so the next call returns 0; only badbit
    // counts as an error.
    if (buffer.empty() || !in_.good()) {
        if (in_.bad()) throw IoError("Reading the stream failed.");
        return 0;
    }
    in_.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
    if (in_.bad()) throw IoError("Reading the stream failed.");
    return static_cast<std::size_t>(in_.gcount());
}

} // namespace bs::io
