#include "utilities_atomic_write.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/errors.hpp"
#include "core/utilities_paths.hpp"
#include "utilities_random.hpp"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace bs::core::detail {
namespace {

[[noreturn]] void ThrowFileError(int code, const std::string& what, const std::filesystem::path& path) {
    const std::string message = what + " '" + Utf8FromPath(path) + "': " + std::strerror(code);
    if (code == EACCES || code == EPERM || code == EROFS) {
        throw AccessDeniedError(message);
    }
    throw IoError(message);
}

#if defined(_WIN32)
std::FILE* CreateExclusive(const std::filesystem::path& path) {
    return ::_wfopen(path.c_str(), L"wbx");
}
bool FlushToDisk(std::FILE* file) {
    return std::fflush(file) == 0 && ::_commit(::_fileno(file)) == 0;
}
bool RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
        return true;
    }
    errno = ::GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return false;
}
#else
std::FILE* CreateExclusive(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    return fd < 0 ? nullptr : ::fdopen(fd, "wb");
}
bool FlushToDisk(std::FILE* file) { return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0; }
bool RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    const int folder = ::open(to.parent_path().empty() ? "." : to.parent_path().c_str(), O_RDONLY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}
#endif

} // namespace

void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    std::filesystem::path temporary = target;
    temporary += PathFromUtf8("." + RandomFileName() + ".tmp");
    std::FILE* file = CreateExclusive(temporary);
    if (file == nullptr) {
        ThrowFileError(errno, "Could not create the file", temporary);
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && FlushToDisk(file);
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    const int closeError = errno;
    if (!written || !closed || !RenameOver(temporary, target)) {
        const int code = !written ? writeError : !closed ? closeError : errno;
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        ThrowFileError(code, "Could not write the file", !written || !closed ? temporary : target);
    }
}

} // namespace bs::core::detail
