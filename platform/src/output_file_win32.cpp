#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "common/errors.hpp"
#include "file_source.hpp"
#include "output_file.hpp"

namespace bs::package {
namespace {

constexpr std::uint64_t ReserveStep = 64ull * 1024 * 1024;
constexpr int NameAttempts = 16;
// Another writer's replacement of the same target, or a scanner, may hold it for a moment.
constexpr int ReplaceAttempts = 200;

[[noreturn]] void ThrowLastError(DWORD error, const std::filesystem::path& path) {
    switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        throw IoError("The file '" + path.string() + "' already exists.");
    case ERROR_PATH_NOT_FOUND:
        throw NotFoundError("Could not find a part of the path '" + path.string() + "'.");
    case ERROR_ACCESS_DENIED:
        throw AccessDeniedError("Access to the path '" + path.string() + "' is denied.");
    default:
        ThrowFileError(EIO, path);
    }
}

bool IsFolder(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

} // namespace

std::FILE* OpenForReading(const std::filesystem::path& path) {
    // Readers allow deletion too, so a writer of the same name can rename its new file over the
    // one being hashed; the reader goes on reading the old content.
    HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        errno = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT
              : error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ? EACCES : EIO;
        return nullptr;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        errno = EIO;
        return nullptr;
    }
    std::FILE* file = ::_fdopen(fd, "rb");
    if (file == nullptr) {
        ::_close(fd);
    }
    return file;
}

OutputFile::OutputFile(const std::filesystem::path& target, std::uint64_t size) : target_(target), size_(size) {
    for (int attempt = 0; handle_ == nullptr; ++attempt) {
        temporary_ = TemporarySibling(target);
        // CREATE_NEW fails on anything already at the name, a link or junction included.
        HANDLE handle = ::CreateFileW(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            handle_ = handle;
            continue;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS || attempt + 1 >= NameAttempts) {
            ThrowLastError(error, target);
        }
    }
    Reserve();
}

OutputFile::~OutputFile() {
    Close();
    if (!committed_) {
        (void)::DeleteFileW(temporary_.c_str());
    }
}

void OutputFile::Close() noexcept {
    if (handle_ != nullptr) {
        ::CloseHandle(static_cast<HANDLE>(handle_));
        handle_ = nullptr;
    }
}

void OutputFile::Reserve() {
    if (reserved_ < size_ && written_ + ReserveStep / 2 >= reserved_) {
        const std::uint64_t next = std::min(size_, written_ + ReserveStep);
        FILE_ALLOCATION_INFO info{};
        info.AllocationSize.QuadPart = static_cast<LONGLONG>(next);
        reserved_ = ::SetFileInformationByHandle(static_cast<HANDLE>(handle_), FileAllocationInfo, &info, sizeof info)
                        ? next : size_;
    }
}

void OutputFile::Write(std::span<const std::byte> data) {
    while (!data.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(static_cast<HANDLE>(handle_), data.data(), chunk, &written, nullptr)) {
            ThrowLastError(::GetLastError(), target_);
        }
        written_ += written;
        data = data.subspan(written);
    }
    Reserve();
}

void OutputFile::Commit(std::int64_t seconds, std::uint32_t nanoseconds) {
    HANDLE handle = static_cast<HANDLE>(handle_);
    handle_ = nullptr;
    // 100-nanosecond intervals since 1601-01-01.
    const std::int64_t ticks = (seconds + 11644473600LL) * 10000000LL + nanoseconds / 100;
    FILETIME time{static_cast<DWORD>(ticks & 0xffffffff), static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32)};
    (void)::SetFileTime(handle, nullptr, nullptr, &time);
    if (!::CloseHandle(handle)) {
        ThrowLastError(::GetLastError(), target_);
    }
    // The rename replaces a file or link at the target; it never writes through a link there.
    for (int attempt = 1; !::MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING); ++attempt) {
        const DWORD error = ::GetLastError();
        if (IsFolder(target_)) {
            ThrowTargetExists(target_);
        }
        const bool busy = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
        if (!busy || attempt >= ReplaceAttempts) {
            ThrowLastError(error, target_);
        }
        ::Sleep(attempt < 10 ? 0 : 1);
    }
    committed_ = true;
}

} // namespace bs::package
