#pragma once
// The key of one encrypted metadata file, derived ahead of the file's read on a thread of its own,
// so that the slow derivation overlaps other start-up work. The read takes the key only when it
// was derived from the same password and the same salt as the read finds in the file; otherwise
// the read derives its own. Failures (no file, a short file) are quiet here: the read meets them
// again and reports them. Key material is wiped when taken and when the object is destroyed.
#include <array>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

namespace bs::data {

// Thread-safe. The destructor waits for a derivation still running.
class MetadataKeyPrefetch final {
public:
    MetadataKeyPrefetch(std::filesystem::path file, std::string password);
    ~MetadataKeyPrefetch();
    MetadataKeyPrefetch(const MetadataKeyPrefetch&) = delete;
    MetadataKeyPrefetch& operator=(const MetadataKeyPrefetch&) = delete;

    // Waits for the derivation. When it was made from `password` and `salt`, copies the key into
    // `key` and returns true; otherwise false. Either way its own copy is wiped: the key is handed
    // out at most once.
    bool Take(std::string_view password, std::span<const std::byte, 16> salt, std::span<std::byte, 32> key);

private:
    void Derive(const std::filesystem::path& file);
    void Finish(std::optional<std::array<std::byte, 16>> salt, std::span<std::byte, 32> key);
    void Wipe();

    std::mutex lock_;
    std::condition_variable finished_;
    bool done_ = false;
    std::string password_;
    std::array<std::byte, 16> salt_{};
    std::array<std::byte, 32> key_{};
    bool ready_ = false;
    std::jthread worker_;  // last: it starts once the members above exist
};

} // namespace bs::data
