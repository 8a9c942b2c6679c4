/*
 * Sets the Windows path rules and compares names ordinally without regard to case, so the user's
 * language does not affect the result.
 */
#include "platform/paths.hpp"

#include <windows.h>

namespace bs::platform {

const PathRules kNativePathRules{'\\', true, true, ".exe"};

bool SameName(const std::filesystem::path& a, const std::filesystem::path& b) {
    const std::wstring& x = a.native();
    const std::wstring& y = b.native();
    return CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(), static_cast<int>(y.size()), TRUE) ==
           CSTR_EQUAL;
}

} // namespace bs::platform
