#pragma once
// A folder that only the current user may read, for data that must not be shared with other
// users of the machine (the decrypted game data of a temporary cache). Paths are UTF-8.
#include <string_view>

namespace bs::platform {

// Creates `path` (its missing parents with the usual rights) readable, writable and enterable by
// its owner alone: mode 0700 on POSIX, whatever the umask; on Windows a protected access rule list
// that allows the current user everything and nobody else anything (whatever the parent allows,
// so a temporary folder shared with others does not share the data). A folder that exists is
// left as it is; a link or a file at `path` is refused with bs::IoError. Throws the mapped OS
// error (bs::AccessDeniedError, bs::NotFoundError, bs::IoError). Thread-safe.
void CreatePrivateFolder(std::string_view path);

} // namespace bs::platform
