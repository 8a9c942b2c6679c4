#pragma once
// The path rules of the bootstrapper, written once: separators of relative paths taken from the
// metadata files, and the join rule. Strings are UTF-8. Pure functions, safe from any thread.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/text.hpp"

namespace bs::core {

// Both "/" and "\" separate the parts of a relative path from a metadata file; each becomes the
// system's separator (on POSIX a "\" would otherwise be part of a file name).
std::string ToNativeSeparators(std::string_view path);

// True for a path that begins with a separator, or (on Windows) with a drive letter and a colon.
bool IsRooted(std::string_view path);

// Joins left to right: an empty part is skipped, a rooted part discards everything before it, and
// one separator goes between two parts unless the left one already ends in "/" or "\".
std::string JoinPath(std::initializer_list<std::string_view> parts);

// The UTF-8 <-> path conversions of common/text.hpp, under the names this library always used.
using bs::PathFromUtf8;
using bs::Utf8FromPath;

} // namespace bs::core
