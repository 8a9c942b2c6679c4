/*
 * Sets the POSIX path rules and compares names exactly, so case counts.
 */
#include "platform/paths.hpp"

namespace bs::platform {

const PathRules kNativePathRules{'/', false, false, ""};

bool SameName(const std::filesystem::path& a, const std::filesystem::path& b) { return a.native() == b.native(); }

} // namespace bs::platform
