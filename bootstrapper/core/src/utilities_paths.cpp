/*
 * Rewrites, classifies and joins UTF-8 path texts by the platform's native path rules, without
 * touching the file system.
 */
#include "core/utilities_paths.hpp"

#include <algorithm>

#include "platform/paths.hpp"

namespace bs::core {

std::string ToNativeSeparators(std::string_view path) {
    std::string out(path);
    std::replace_if(out.begin(), out.end(), [](char c) { return c == '/' || c == '\\'; },
                    platform::kNativePathRules.Separator);
    return out;
}

bool IsRooted(std::string_view path) {
    if (path.empty()) {
        return false;
    }
    if (path.front() == '/' || path.front() == '\\') {
        return true;
    }
    const auto letter = static_cast<unsigned char>(path.front());
    const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    // Only the letter and colon are examined, so "C:x" counts as rooted just like "C:\x".
    return platform::kNativePathRules.DriveLetterRoots && path.size() >= 2 && isLetter && path[1] == ':';
}

std::string JoinPath(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const std::string_view part : parts) {
        if (part.empty()) {
            continue;
        }
        // A rooted part discards everything before it: "a", "/b", "c" gives "/b", then a native
        // separator and "c". Separators already inside a part stay as they are.
        if (IsRooted(part) || out.empty()) {
            out.assign(part);
            continue;
        }
        if (out.back() != '/' && out.back() != '\\') {
            out += platform::kNativePathRules.Separator;
        }
        out += part;
    }
    return out;
}

} // namespace bs::core
