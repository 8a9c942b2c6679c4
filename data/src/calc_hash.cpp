#include "data/pellmoor_utilities.hpp"

#include "file_source.hpp"

#include <blake3.h>
#include <blake3_ready.hpp>

#include <vector>

namespace bs::data {

std::string PellmoorUtilities::CalcHash(const std::filesystem::path& path, std::stop_token stop) {
    constexpr std::size_t kChunk = 131072;
    detail::FileSource file(path, kChunk, std::move(stop));
    Blake3DetectFeaturesOnce();  // CalcHash runs on many threads at once
    blake3_hasher hasher;
    blake3_hasher_init(&hasher);
    std::vector<std::byte> chunk(kChunk);
    for (;;) {
        const std::size_t n = file.Read(chunk);
        if (n == 0) break;
        blake3_hasher_update(&hasher, chunk.data(), n);
    }
    std::uint8_t digest[BLAKE3_OUT_LEN];
    blake3_hasher_finalize(&hasher, digest, BLAKE3_OUT_LEN);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(2 * BLAKE3_OUT_LEN, '0');
    for (std::size_t i = 0; i < BLAKE3_OUT_LEN; ++i) {
        text[2 * i] = kDigits[digest[i] >> 4];
        text[2 * i + 1] = kDigits[digest[i] & 0xF];
    }
    return text;
}

} // namespace bs::data
