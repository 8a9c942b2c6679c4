#include "temporary_name.hpp"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <random>

namespace bs::platform::detail {
namespace {

// splitmix64's output function: distinct inputs give distinct, well-spread outputs.
std::uint64_t Mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The system's random source is asked once per process; every name after that is a counter
// mixed with that seed, so names never repeat within a process and differ between processes.
// (The exclusive create catches the rare collision with another process's name.)
std::uint64_t NextBits() {
    static const std::uint64_t seed = [] {
        std::random_device random;
        return (std::uint64_t{random()} << 32) ^ random();
    }();
    static std::atomic<std::uint64_t> counter{0};
    return Mix(seed + counter.fetch_add(1, std::memory_order_relaxed) * 0x9e3779b97f4a7c15ULL);
}

constexpr char Prefix[] = ".bs-";
constexpr char Suffix[] = ".part";
constexpr std::size_t HexDigits = 16;

} // namespace

std::filesystem::path TemporarySibling(const std::filesystem::path& target) {
    char name[32];
    std::snprintf(name, sizeof name, ".bs-%016llx.part", static_cast<unsigned long long>(NextBits()));
    return target.parent_path() / name;
}

bool IsTemporarySiblingName(std::basic_string_view<std::filesystem::path::value_type> text) {
    // Compared character by character: every character of the pattern is ASCII.
    constexpr std::size_t prefix = sizeof Prefix - 1;
    constexpr std::size_t suffix = sizeof Suffix - 1;
    if (text.size() != prefix + HexDigits + suffix) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = text[i];
        const bool fits = i < prefix                ? c == Prefix[i]
                          : i < prefix + HexDigits ? (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')
                                                   : c == Suffix[i - prefix - HexDigits];
        if (!fits) {
            return false;
        }
    }
    return true;
}

} // namespace bs::platform::detail
