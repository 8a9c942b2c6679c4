#pragma once
// Making folders, with missing parents, and the system's own reason when that fails (a drive that
// does not exist is a missing part of the path). Paths are UTF-8. Thread-safe.
#include <string_view>

namespace bs::platform {

// Creates `path` and its missing parents with the rights they inherit. A folder that exists (also
// through a link) is left as it is. A file where a folder must be: bs::IoError "Cannot create '…'
// because a file or directory with the same name already exists." naming the file. Otherwise the
// mapped OS error for the folder that could not be made (bs::AccessDeniedError,
// bs::NotFoundError, bs::IoError).
void CreateFolder(std::string_view path);

// CreateFolder for a folder that only the current user may read, for data that must not be shared
// with other users of the machine (the decrypted game data of a temporary cache): mode 0700 on
// POSIX, whatever the umask; on Windows a protected access rule list that allows the current user
// everything and nobody else anything (whatever the parent allows, so a temporary folder shared
// with others does not share the data). Its missing parents get the usual rights. A folder that
// exists is left as it is; a link at `path` is refused with bs::IoError "The path '…' is not a
// folder.", a file as CreateFolder says.
void CreatePrivateFolder(std::string_view path);

} // namespace bs::platform
