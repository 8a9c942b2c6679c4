#pragma once
// Deleting a folder with everything below it, without ever following a link.
#include <chrono>
#include <string_view>

namespace bs::platform {

// Deletes `path` and everything below it. A symbolic link (POSIX) or any reparse point such as a
// junction (Windows) met anywhere, `path` itself included, is removed as a link; its target is
// never entered or touched. A plain file at `path` is deleted. Returns false when nothing exists
// at `path`. Throws the mapped OS error (bs::AccessDeniedError, bs::IoError, ...) naming the entry
// that could not be deleted; what was deleted before stays deleted. Not safe against another
// thread filling the same folder at the same time.
bool RemoveTree(std::string_view path);

// RemoveTree, tried again after `pause` while an entry is held by another process (a virus
// scanner or a helper of the game often keeps a file open for a moment on Windows), at most
// `attempts` times in all; the last error is thrown. Other errors are thrown at once.
bool RemoveTreeRetrying(std::string_view path, int attempts = 20,
                        std::chrono::milliseconds pause = std::chrono::milliseconds(250));

} // namespace bs::platform
