#pragma once
// The Windows path-root rules as pure text functions, so they can be tested on every platform.
#include <string>
#include <string_view>

namespace bs::platform::detail {

// "C:\x" -> "C:\", "C:" -> "C:", "\\server\share\x" -> "\\server\share", "\x" -> "\",
// "x" -> "". "/" counts as a separator and comes back as "\".
std::string WindowsPathRoot(std::string_view path);

// The drive check's root: a one-character folder gives that letter and ":\"; otherwise the root
// part, "\" appended to a bare "X:". Throws bs::ArgumentError for an empty root, a network share
// or a root that does not begin with a letter A-Z.
std::string WindowsDriveRoot(std::string_view folder);

} // namespace bs::platform::detail
