#pragma once
// An archive entry's name as the archive spells it.
#include <optional>
#include <string>
#include <string_view>

struct archive_entry;

namespace bs::package {

// `paxPath` when libarchive took the name from a PAX record (see PaxPath), else the name
// libarchive read from the headers, whose bytes it keeps unconverted (see platform::ArchiveLocale).
// nullopt when the name is not valid UTF-8.
std::optional<std::string> EntryName(archive_entry* entry, std::optional<std::string_view> paxPath);

} // namespace bs::package
