/*
 * Picks an entry's name, a PAX path before libarchive's own, and returns a copy only when it is
 * valid UTF-8.
 */
#include "entry_name.hpp"

#include <archive_entry.h>

#include "common/text.hpp"

namespace bs::package {

std::optional<std::string> EntryName(archive_entry* entry, std::optional<std::string_view> paxPath) {
    std::string_view name;
    if (paxPath) {
        name = *paxPath;
    } else if (const char* read = archive_entry_pathname(entry); read != nullptr) {
        name = read;
    } else {
        return std::nullopt;
    }
    if (!IsValidUtf8(name)) {
        return std::nullopt;
    }
    return std::string(name);
}

} // namespace bs::package
