#include "temporary_name.hpp"

#include <cstdint>
#include <cstdio>
#include <random>

namespace bs::platform::detail {

std::filesystem::path TemporarySibling(const std::filesystem::path& target) {
    std::random_device random;
    const std::uint64_t bits = (std::uint64_t{random()} << 32) ^ random();
    char name[32];
    std::snprintf(name, sizeof name, ".bs-%016llx.part", static_cast<unsigned long long>(bits));
    return target.parent_path() / name;
}

} // namespace bs::platform::detail
