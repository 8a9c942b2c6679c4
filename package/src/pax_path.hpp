#pragma once
// The PAX name of a tar entry, read from the raw header run, as libarchive would take it but
// without its conversion: libarchive composes decomposed letters when it converts a PAX name
// from UTF-8, and an entry's name must reach the file system as the archive spells it.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace bs::package {

// `headers` is what libarchive consumed for one entry: its extension headers with their bodies,
// then its own header. The name libarchive gave the entry came from a PAX record exactly when
// the outermost of the run's 'L' and 'x' headers is an 'x' and the last 'x' header carries a
// non-empty path (libarchive applies the last 'x' header's records for every 'x' header, each
// after the headers inside it, and 'L' and 'x' override each other in that order). Then that
// path is returned (its bytes up to any NUL, pointing into `headers`), else nullopt: the name
// libarchive read from the entry's own header or an 'L' entry stands. nullopt too for a run that
// does not parse, which libarchive does not hand on.
std::optional<std::string_view> PaxPath(std::span<const std::byte> headers);

} // namespace bs::package
