#include "entry_name.hpp"

#include <archive_entry.h>

#include <cstdint>

// libarchive on Windows keeps PAX names in wide form (UTF-16), where its UTF-8 view can come back
// empty: the wide form is read and converted here.

namespace bs::package {
namespace {

void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsHighSurrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

} // namespace

std::optional<std::string> EntryName(archive_entry* entry) {
    const wchar_t* wide = archive_entry_pathname_w(entry);
    if (wide == nullptr) {
        return std::nullopt;
    }
    std::string name;
    for (const wchar_t* p = wide; *p != L'\0'; ++p) {
        std::uint32_t c = static_cast<std::uint16_t>(*p);
        if (IsHighSurrogate(c) && IsLowSurrogate(static_cast<std::uint16_t>(p[1]))) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint16_t>(p[1]) - 0xDC00);
            ++p;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            return std::nullopt; // a surrogate without its pair is no character
        }
        AppendUtf8(name, c);
    }
    return name;
}

} // namespace bs::package
