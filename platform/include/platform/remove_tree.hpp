#pragma once
// Deleting a folder with everything below it, without ever following a link.
#include <string_view>

namespace bs::platform {

// Deletes `path` and everything below it. A symbolic link (POSIX) or any reparse point such as a
// junction (Windows) met anywhere, `path` itself included, is removed as a link; its target is
// never entered or touched. A plain file at `path` is deleted. Returns false when nothing exists
// at `path`. Throws the mapped OS error (bs::AccessDeniedError, bs::IoError, ...) naming the entry
// that could not be deleted; what was deleted before stays deleted. Not safe against another
// thread filling the same folder at the same time.
bool RemoveTree(std::string_view path);

} // namespace bs::platform
