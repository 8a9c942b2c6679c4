#include <cstdio>
#include <random>

#include "common/errors.hpp"
#include "output_file.hpp"

namespace bs::package {

std::filesystem::path TemporarySibling(const std::filesystem::path& target) {
    std::random_device random;
    const std::uint64_t bits = (std::uint64_t{random()} << 32) ^ random();
    char name[32];
    std::snprintf(name, sizeof name, ".bs-%016llx.part", static_cast<unsigned long long>(bits));
    return target.parent_path() / name;
}

void ThrowTargetExists(const std::filesystem::path& target) {
    throw IoError("Cannot create '" + target.string() + "' because a file or directory with the same name already exists.");
}

} // namespace bs::package
