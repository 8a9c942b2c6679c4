#pragma once
// Text helpers shared by every library. Strings are UTF-8 throughout.
#include <filesystem>
#include <string>
#include <string_view>

namespace bs {

// True when `text` is empty or holds only white space in the Unicode sense (space separators,
// U+0009..U+000D, U+0085, U+2028, U+2029). Invalid UTF-8 is not white space.
bool IsBlank(std::string_view text) noexcept;

// True when `text` is well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view text) noexcept;

// Conversions between UTF-8 text and filesystem paths (wide on Windows). Every path that goes
// into a message goes through Utf8FromPath, never path.string() (the ANSI code page on Windows).
std::filesystem::path PathFromUtf8(std::string_view path);
std::string Utf8FromPath(const std::filesystem::path& path);

} // namespace bs
