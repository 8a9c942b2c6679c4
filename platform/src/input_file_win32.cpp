#include "platform/input_file.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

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

} // namespace bs::platform
