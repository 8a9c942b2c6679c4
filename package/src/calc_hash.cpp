#include <blake3.h>

#include <vector>

#include "common/errors.hpp"
#include "file_source.hpp"
#include "package/package_reader.hpp"

namespace bs::package {

namespace {
constexpr std::size_t HashBuffer = 131072;
}

Digest PackageReader::CalcHashAsync(ByteSource& stream, std::stop_token token) {
    blake3_hasher hasher;
    blake3_hasher_init(&hasher);
    thread_local std::vector<std::byte> buffer(HashBuffer); // reused: hashing runs once per entry
    for (;;) {
        if (token.stop_requested()) {
            throw CancelledError();
        }
        const std::size_t n = stream.Read(buffer);
        if (n == 0) {
            break;
        }
        blake3_hasher_update(&hasher, buffer.data(), n);
    }
    Digest digest{};
    blake3_hasher_finalize(&hasher, digest.data(), digest.size());
    return digest;
}

Digest PackageReader::CalcHashAsync(const std::filesystem::path& file, std::stop_token token) {
    FileSource source(file);
    return CalcHashAsync(source, std::move(token));
}

} // namespace bs::package
