// The Windows side of the atomic file replacement (compiled on Windows only).
#if defined(_WIN32)
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "utilities_atomic_write_os.hpp"

namespace bs::core::detail {

namespace {

Failure LastFailure() {
    switch (::GetLastError()) {
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_FILE_EXISTS: return EEXIST;
    case ERROR_DISK_FULL: return ENOSPC;
    default: return EIO;
    }
}

} // namespace

// Creates `path` (never an existing file or link), writes `bytes`, flushes them to the disk.
Failure WriteNewFile(const std::filesystem::path& path, std::string_view bytes) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return LastFailure();
    }
    Failure failure = 0;
    std::size_t done = 0;
    while (failure == 0 && done < bytes.size()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) {
            failure = LastFailure();
        }
        done += written;
    }
    if (failure == 0 && !::FlushFileBuffers(file)) {
        failure = LastFailure();
    }
    if (!::CloseHandle(file) && failure == 0) {
        failure = LastFailure();
    }
    return failure;
}

Failure RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    return ::MoveFileExW(from.c_str(), to.c_str(), flags) ? 0 : LastFailure();
}

} // namespace bs::core::detail
#endif
