#pragma once
// Names for new files written beside the file they will replace.
#include <filesystem>
#include <string_view>

namespace bs::platform::detail {

// A name for a new file beside `target`: "." followed by random hex digits, so it never
// collides with another writer's and stays short whatever the target's name is.
std::filesystem::path TemporarySibling(const std::filesystem::path& target);

// True when `name` (a file name, without folder) is one TemporarySibling makes.
bool IsTemporarySiblingName(std::basic_string_view<std::filesystem::path::value_type> name);

} // namespace bs::platform::detail
