/*
 * Derives the metadata key on a worker thread ahead of its use. Derive takes the salt from the
 * start of the file, and Finish publishes the key or a failure under the lock. Take waits for that
 * outcome and hands the key over once, provided that password and salt match; otherwise the
 * caller's key buffer stays untouched.
 */
#include "data/metadata_key_prefetch.hpp"

#include "data/encrypted_metadata.hpp"
#include "io/file_source.hpp"

#include <openssl/crypto.h>

#include <algorithm>
#include <exception>
#include <optional>

namespace bs::data {

MetadataKeyPrefetch::MetadataKeyPrefetch(std::filesystem::path file, std::string password)
    : password_(std::move(password)), worker_([this, file = std::move(file)] { Derive(file); }) {}

MetadataKeyPrefetch::~MetadataKeyPrefetch() {
    // Joining first keeps the worker from storing a key after the wipe, so destruction waits for a
    // running derivation.
    if (worker_.joinable()) worker_.join();
    Wipe();
}

void MetadataKeyPrefetch::Derive(const std::filesystem::path& file) {
    std::array<std::byte, 32> key{};
    std::array<std::byte, 16> salt{};
    try {
        std::error_code ec;
        // A missing file, or one shorter than the 16-byte salt, yields no key.
        if (!std::filesystem::is_regular_file(file, ec) || [&] {
                io::FileSource source(file);
                return io::ReadFull(source, salt) != salt.size();
            }()) {
            Finish(std::nullopt, key);
            return;
        }
    } catch (const std::exception&) {
        Finish(std::nullopt, key);  // the read itself reports what went wrong
        return;
    }
    DeriveKey(password_, salt, kMetadataKdfIterations, key);
    Finish(salt, key);
}

// Publishes the outcome (a key for `salt`, or none) and wipes the worker's copy of the key.
void MetadataKeyPrefetch::Finish(std::optional<std::array<std::byte, 16>> salt, std::span<std::byte, 32> key) {
    {
        const std::lock_guard hold(lock_);
        if (salt) {
            salt_ = *salt;
            std::copy(key.begin(), key.end(), key_.begin());
            ready_ = true;
        }
        // Set on failure too, or Take would wait forever.
        done_ = true;
    }
    OPENSSL_cleanse(key.data(), key.size());
    finished_.notify_all();
}

bool MetadataKeyPrefetch::Take(std::string_view password, std::span<const std::byte, 16> salt,
                               std::span<std::byte, 32> key) {
    std::unique_lock hold(lock_);
    finished_.wait(hold, [this] { return done_; });
    const bool match = ready_ && password == password_ && std::equal(salt.begin(), salt.end(), salt_.begin());
    if (match) std::copy(key_.begin(), key_.end(), key.begin());
    // A mismatch also discards the key, so any second Take returns false.
    Wipe();
    return match;
}

void MetadataKeyPrefetch::Wipe() {
    // Unlike a plain memset, this call is not optimized away. Take holds the lock here; the
    // destructor has already joined the worker.
    OPENSSL_cleanse(key_.data(), key_.size());
    ready_ = false;
}

} // namespace bs::data
