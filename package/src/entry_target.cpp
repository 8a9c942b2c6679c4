/*
 * Turns an entry's name into an absolute target and refuses one outside the destination.
 * ResolveEntryTarget joins the two as text, normalizes the result and has IsWithin compare it with
 * the destination, which must already be in the form AbsoluteFolder returns. The work is lexical:
 * symbolic links are not resolved.
 */
#include "entry_target.hpp"

#include <algorithm>
#include <cctype>

#include "platform/os_error.hpp"
#include "platform/paths.hpp"

namespace bs::package {
namespace {

bool IsDrivePrefixed(const std::string& text) {
    return text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

std::filesystem::path StripTrailingSeparator(std::filesystem::path path) {
    // A path such as "/a/b/" has an empty file name and becomes "/a/b"; a bare root has no
    // relative path and stays whole.
    while (!path.has_filename() && path.has_relative_path()) {
        path = path.parent_path();
    }
    return path;
}

// Compares part by part, so "/out2/x" is not within "/out", as a text prefix test would have it.
// Equal paths count as within.
bool IsWithin(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) {
            continue;
        }
        if (p == path.end() || !platform::SameName(*p, *f)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::filesystem::path AbsoluteFolder(const std::filesystem::path& folder) {
    std::error_code error;  // a relative folder needs the working folder, which may be gone
    const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    if (error) platform::ThrowOsError(error, "Resolve", folder);
    return StripTrailingSeparator(absolute.lexically_normal());
}

std::optional<EntryTarget> ResolveEntryTarget(const std::filesystem::path& destination, const std::string& relative,
                                              bool driveRooted) {
    std::string native = relative;
    std::replace(native.begin(), native.end(), '\\', '/');
    const bool rooted = driveRooted && IsDrivePrefixed(native);
    if (rooted && !platform::kNativePathRules.DriveLetterRoots) {
        return std::nullopt;
    }
    const bool endsWithSeparator = !native.empty() && native.back() == '/';
    // Concatenated, never appended: a name with a root of its own must not replace the destination.
    std::u8string text = rooted ? std::u8string() : destination.u8string();
    if (!native.empty()) {
        if (!rooted) {
            // Below "/out", the name "/etc/x" gives "/out//etc/x", which normalizes to
            // "/out/etc/x".
            text += u8'/';
        }
        text.append(native.begin(), native.end());
    }
    const std::filesystem::path joined(text);
    EntryTarget target;
    // The dots must go before the check: "/out/a/../../x" becomes "/x" and is refused.
    target.Path = StripTrailingSeparator(std::filesystem::absolute(joined).lexically_normal());
    if (!IsWithin(target.Path, destination)) {
        return std::nullopt;
    }
    target.Parent = endsWithSeparator ? target.Path : target.Path.parent_path();
    return target;
}

} // namespace bs::package
