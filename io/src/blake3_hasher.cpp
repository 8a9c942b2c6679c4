#include "io/blake3_hasher.hpp"

namespace bs::io {
namespace {

// BLAKE3 detects the CPU's features lazily, in an unguarded global, on its first use; a first
// hash under a thread-safe static initialisation does it once, before any concurrent use.
void DetectFeaturesOnce() {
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

} // namespace

Blake3Hasher::Blake3Hasher() {
    DetectFeaturesOnce();
    blake3_hasher_init(&state_);
}

Blake3Digest Blake3Hasher::finalize() const {
    Blake3Digest digest{};
    blake3_hasher_finalize(&state_, digest.data(), digest.size());
    return digest;
}

} // namespace bs::io
