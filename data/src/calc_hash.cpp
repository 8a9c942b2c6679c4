#include "data/pellmoor_utilities.hpp"

#include "io/blake3_hasher.hpp"
#include "io/file_source.hpp"

#include <new>

namespace bs::data {

namespace {

constexpr std::size_t kChunk = 131072;

// The read buffer of the calling thread, made once per thread and never zero-filled: hashing many
// small files allocates nothing per file. Page-aligned, so that the kernel's copy out of the page
// cache runs on whole cache lines.
struct AlignedChunk {
    static constexpr std::align_val_t kAlignment{4096};
    std::byte* bytes = static_cast<std::byte*>(::operator new(kChunk, kAlignment));
    ~AlignedChunk() { ::operator delete(bytes, kAlignment); }
};

std::span<std::byte> ThreadChunk() {
    thread_local const AlignedChunk chunk;
    return {chunk.bytes, kChunk};
}

} // namespace

std::string PellmoorUtilities::CalcHash(const std::filesystem::path& path, std::stop_token stop) {
    io::FileSource file(path, std::move(stop));  // unbuffered: reads land in the chunk
    io::Blake3Hasher hasher;
    const std::span<std::byte> chunk = ThreadChunk();
    for (;;) {
        const std::size_t n = file.Read(chunk);
        if (n == 0) break;
        hasher.update(chunk.first(n));
    }
    const io::Blake3Digest digest = hasher.finalize();
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(2 * digest.size(), '0');
    for (std::size_t i = 0; i < digest.size(); ++i) {
        text[2 * i] = kDigits[digest[i] >> 4];
        text[2 * i + 1] = kDigits[digest[i] & 0xF];
    }
    return text;
}

} // namespace bs::data
