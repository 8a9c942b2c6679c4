/*
 * Computes a BLAKE3 digest by reading a stream to its end; the path overload opens the file and
 * goes through the stream overload.
 */
#include "common/errors.hpp"
#include "io/blake3_hasher.hpp"
#include "io/file_source.hpp"
#include "io/read_buffer.hpp"
#include "package/package_reader.hpp"

namespace bs::package {

io::Blake3Digest PackageReader::CalcHashAsync(io::ByteSource& stream, std::stop_token token) {
    io::Blake3Hasher hasher;
    const io::PooledReadBuffer pooled; // reused: hashing runs once per entry
    const std::span<std::byte> buffer = pooled.Bytes();
    for (;;) {
        // Checked before each read, so a stop request takes effect between blocks and yields no
        // digest.
        if (token.stop_requested()) {
            throw CancelledError();
        }
        const std::size_t n = stream.Read(buffer);
        if (n == 0) {
            break;
        }
        // A read may be short, so only the n bytes it filled are hashed.
        hasher.update(buffer.first(n));
    }
    return hasher.finalize();
}

io::Blake3Digest PackageReader::CalcHashAsync(const std::filesystem::path& file, std::stop_token token) {
    io::FileSource source(file);
    return CalcHashAsync(source, std::move(token));
}

} // namespace bs::package
