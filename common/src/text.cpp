/*
 * Checks and classifies UTF-8 text and converts it to and from filesystem paths. The validity
 * check only measures sequences, while the blank check decodes each one to a code point and stops
 * at the first that is not white space.
 */
#include "common/text.hpp"

#include <cstdint>

namespace bs {
namespace {

bool IsWhiteSpace(char32_t c) {
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// Decodes one UTF-8 sequence at `pos`; returns false on malformed input.
bool NextCodePoint(std::string_view s, size_t& pos, char32_t& out) {
    const auto lead = static_cast<std::uint8_t>(s[pos]);
    int extra = 0;
    if (lead < 0x80) { out = lead; ++pos; return true; }
    if ((lead & 0xE0) == 0xC0) { out = lead & 0x1F; extra = 1; }
    else if ((lead & 0xF0) == 0xE0) { out = lead & 0x0F; extra = 2; }
    else if ((lead & 0xF8) == 0xF0) { out = lead & 0x07; extra = 3; }
    else return false;
    // pos + extra is the index of the sequence's last byte, so a sequence cut off by the end of
    // the text is refused before the loop reads past it.
    if (pos + extra >= s.size()) return false;
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<std::uint8_t>(s[pos + i]);
        if ((b & 0xC0) != 0x80) return false;
        // Each continuation byte adds six bits: C2 A0 starts as 2, then (2 << 6) | 0x20 gives
        // 0xA0, the no-break space.
        out = (out << 6) | (b & 0x3F);
    }
    pos += extra + 1;
    return true;
}

// The length of the well-formed UTF-8 sequence at `pos`, or 0.
std::size_t WellFormedLength(std::string_view s, std::size_t pos) {
    const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(s[pos + i]); };
    const std::uint8_t lead = at(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF; // the range of the second byte
    // C0 and C1 are left out because they could only encode values below 0x80, which one byte
    // already covers. The narrowed second-byte ranges do the same for E0 and F0, keep surrogates
    // out after ED and stop F4 at U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) { length = 2; }
    else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; low = lead == 0xE0 ? 0xA0 : 0x80; high = lead == 0xED ? 0x9F : 0xBF; }
    else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; low = lead == 0xF0 ? 0x90 : 0x80; high = lead == 0xF4 ? 0x8F : 0xBF; }
    else return 0;
    // The length test must come first, since at(1) would otherwise read past the end of a
    // truncated sequence.
    if (s.size() - pos < length || at(1) < low || at(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((at(i) & 0xC0) != 0x80) return 0;
    }
    return length;
}

} // namespace

bool IsValidUtf8(std::string_view text) noexcept {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = WellFormedLength(text, pos);
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

bool IsBlank(std::string_view text) noexcept {
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t c = 0;
        if (!NextCodePoint(text, pos, c) || !IsWhiteSpace(c)) return false;
    }
    return true;
}

} // namespace bs

namespace bs {

std::filesystem::path PathFromUtf8(std::string_view path) {
    // A char8_t string makes the path constructor read the bytes as UTF-8; a plain char string
    // would be taken in the native narrow encoding.
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace bs
