#pragma once
// UTF-8 <-> UTF-16 for the wide Win32 calls.
#include <string>
#include <string_view>

namespace bs::platform::detail {

// Invalid UTF-8 becomes U+FFFD.
std::wstring Widen(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string Narrow(std::wstring_view text);

// `path` in the form that the wide file calls take beyond MAX_PATH characters: made absolute,
// with "\\?\" (or "\\?\UNC\" for a network share) in front. A path that already carries such a
// prefix, or that cannot be made absolute, comes back widened as it is.
std::wstring LongPath(std::string_view path);
// A path as the player knows it: LongPath's prefix taken off again.
std::wstring ShownPath(std::wstring_view path);

} // namespace bs::platform::detail
