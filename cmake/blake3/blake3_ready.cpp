/*
 * Hashes an empty message inside a static initializer, so threads calling at the same time wait
 * until that first use of BLAKE3 is over.
 */
#include "blake3_ready.hpp"

#include <blake3.h>

#include <cstdint>

void Blake3DetectFeaturesOnce() {
    static const bool detected = [] {
        blake3_hasher hasher;
        blake3_hasher_init(&hasher);
        std::uint8_t digest[BLAKE3_OUT_LEN];
        blake3_hasher_update(&hasher, digest, 0);
        blake3_hasher_finalize(&hasher, digest, sizeof digest);
        return true;
    }();
    (void)detected;
}
