/*
 * Feeds the file to the hasher chunk by chunk, so memory use does not grow with file size, then
 * spells the digest as text; an empty file yields the hash of no bytes.
 */
#include "data/pellmoor_utilities.hpp"

#include "io/blake3_hasher.hpp"
#include "io/file_source.hpp"
#include "io/read_buffer.hpp"

namespace bs::data {

std::string PellmoorUtilities::CalcHash(const std::filesystem::path& path, std::stop_token stop) {
    io::FileSource file(path, std::move(stop));  // unbuffered: reads land in the chunk
    io::Blake3Hasher hasher;
    const io::PooledReadBuffer buffer;  // reused from file to file: nothing allocated per file
    const std::span<std::byte> chunk = buffer.Bytes();
    for (;;) {
        const std::size_t n = file.Read(chunk);
        if (n == 0) break;
        // A read may fill only part of the chunk; the rest holds stale bytes that must stay out of
        // the hash.
        hasher.update(chunk.first(n));
    }
    const io::Blake3Digest digest = hasher.finalize();
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(2 * digest.size(), '0');
    for (std::size_t i = 0; i < digest.size(); ++i) {
        // High half first: byte 0x3C becomes '3' then 'c'.
        text[2 * i] = kDigits[digest[i] >> 4];
        text[2 * i + 1] = kDigits[digest[i] & 0xF];
    }
    return text;
}

} // namespace bs::data
