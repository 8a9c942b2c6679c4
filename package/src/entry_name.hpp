#pragma once
// An archive entry's name as UTF-8, read from the form in which this system's libarchive keeps it.
#include <optional>
#include <string>

struct archive_entry;

namespace bs::package {

// nullopt when the name is not valid Unicode.
std::optional<std::string> EntryName(archive_entry* entry);

} // namespace bs::package
