/*
 * Replaces a file's content on Windows by writing a temporary file beside the target and moving it
 * over the target. The bytes are flushed before the move, so the content is complete by the time
 * the target's name refers to it. Errors name the target, not the temporary file.
 */
#include "platform/replace_file.hpp"

#include <windows.h>

#include <algorithm>

#include "common/text.hpp"
#include "temporary_name.hpp"
#include "win32_error.hpp"

namespace bs::platform {
namespace {

// ERROR_SUCCESS, else the Win32 error of the failure. Creates `path` (never through an existing
// file or link), writes `bytes` and flushes them to the disk.
DWORD WriteNewFile(const std::filesystem::path& path, std::string_view bytes) {
    // Share mode 0 keeps others from opening the file while it is written; it also means that the
    // handle must be closed before the move.
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return ::GetLastError();
    }
    DWORD failure = ERROR_SUCCESS;
    std::size_t done = 0;
    while (failure == ERROR_SUCCESS && done < bytes.size()) {
        DWORD written = 0;
        // WriteFile takes a 32-bit length, so the bytes go out in pieces of at most 1 MiB:
        // 2,500,000 bytes make two of 1,048,576 and one of 402,848.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) {
            failure = ::GetLastError();
        }
        done += written;
    }
    if (failure == ERROR_SUCCESS && !::FlushFileBuffers(file)) {
        failure = ::GetLastError();
    }
    // A close error counts only when nothing failed earlier, so the first cause is returned.
    if (!::CloseHandle(file) && failure == ERROR_SUCCESS) {
        failure = ::GetLastError();
    }
    return failure;
}

[[noreturn]] void Fail(DWORD error, std::string_view operation, const std::filesystem::path& target) {
    detail::ThrowWin32Error(error, operation, Utf8FromPath(target), PathRole::File);
}

} // namespace

void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    const std::filesystem::path temporary = detail::TemporarySibling(target);
    if (const DWORD failure = WriteNewFile(temporary, bytes); failure != ERROR_SUCCESS) {
        // Here CREATE_NEW met a file made by somebody else, which must not be deleted.
        if (failure != ERROR_FILE_EXISTS) {
            (void)::DeleteFileW(temporary.c_str());
        }
        Fail(failure, "Write", target);
    }
    if (!::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD failure = ::GetLastError();
        (void)::DeleteFileW(temporary.c_str());
        Fail(failure, "Replace", target);
    }
}

} // namespace bs::platform
