#include "platform/input_file.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "common/text.hpp"
#include "win32_error.hpp"

namespace bs::platform {

std::FILE* OpenForReading(const std::filesystem::path& path) {
    // Readers allow deletion too, so a writer of the same name can rename its new file over the
    // one being read; the reader goes on reading the old content.
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;  // GetLastError() tells why
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        ::SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return nullptr;
    }
    std::FILE* file = ::_fdopen(fd, "rb");
    if (file == nullptr) {
        ::_close(fd);
        ::SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    }
    return file;
}

std::size_t ReadFrom(std::FILE* file, void* buffer, std::size_t size, const std::filesystem::path& path) {
    ::SetLastError(ERROR_SUCCESS);
    const std::size_t n = std::fread(buffer, 1, size, file);
    if (n == 0 && std::ferror(file)) {
        const DWORD error = ::GetLastError();  // the failed ReadFile's, which the C runtime keeps
        detail::ThrowWin32Error(error != ERROR_SUCCESS ? error : ERROR_READ_FAULT, "Read", Utf8FromPath(path),
                                PathRole::File);
    }
    return n;
}

} // namespace bs::platform
