/*
 * Returns a copy of libarchive's UTF-8 form of an entry's pathname, or nullopt when it is null.
 */
#include "entry_name.hpp"

#include <archive_entry.h>

namespace bs::package {

std::optional<std::string> EntryName(archive_entry* entry) {
    const char* name = archive_entry_pathname_utf8(entry);
    if (name == nullptr) {
        return std::nullopt;
    }
    return std::string(name);
}

} // namespace bs::package
