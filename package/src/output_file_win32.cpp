/*
 * Writes a new file through a Win32 handle, and opens files for reading. The constructor creates
 * the file and reserves the first stretch of space, Write extends it as data arrives, and Finish
 * sets the time and closes the handle. Failed calls go through ThrowLastError, which must run
 * directly after them because it reads the thread's last error code.
 */
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "common/errors.hpp"
#include "file_source.hpp"
#include "output_file.hpp"

namespace bs::package {
namespace {

constexpr std::uint64_t ReserveStep = 64ull * 1024 * 1024;

[[noreturn]] void ThrowLastError(const std::filesystem::path& path) {
    switch (::GetLastError()) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        throw IoError("The file '" + path.string() + "' already exists.");
    case ERROR_PATH_NOT_FOUND:
        throw NotFoundError("Could not find a part of the path '" + path.string() + "'.");
    case ERROR_ACCESS_DENIED:
        throw AccessDeniedError("Access to the path '" + path.string() + "' is denied.");
    default:
        // Other codes, a sharing violation or a full disk among them, are reported as a general
        // I/O error.
        ThrowFileError(EIO, path);
    }
}

} // namespace

// The wide call keeps characters outside the active code page, and "b" turns off line-end
// translation.
std::FILE* OpenForReading(const std::filesystem::path& path) { return ::_wfopen(path.c_str(), L"rb"); }

OutputFile::OutputFile(const std::filesystem::path& path, std::uint64_t size) : path_(path), size_(size) {
    // CREATE_NEW fails on anything already at the name, a link or junction included.
    HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    // A failed open gives INVALID_HANDLE_VALUE, not null, so it must be caught before handle_ is
    // set: the destructor tests for null only.
    if (handle == INVALID_HANDLE_VALUE) {
        ThrowLastError(path);
    }
    fd_ = -1;
    handle_ = handle;
    Reserve();
}

OutputFile::~OutputFile() {
    if (handle_ != nullptr) {
        ::CloseHandle(static_cast<HANDLE>(handle_));
    }
}

void OutputFile::Reserve() {
    if (reserved_ < size_ && written_ + ReserveStep / 2 >= reserved_) {
        // The allocation is given as a total, not as an added range: with 40 MiB written and 64
        // MiB reserved, 104 MiB is requested if the file is to be that large. On failure reserved_
        // becomes size_, which ends further attempts.
        const std::uint64_t next = std::min(size_, written_ + ReserveStep);
        FILE_ALLOCATION_INFO info{};
        info.AllocationSize.QuadPart = static_cast<LONGLONG>(next);
        reserved_ = ::SetFileInformationByHandle(static_cast<HANDLE>(handle_), FileAllocationInfo, &info, sizeof info)
                        ? next : size_;
    }
}

void OutputFile::Write(std::span<const std::byte> data) {
    while (!data.empty()) {
        // WriteFile takes a 32-bit count, and a plain cast would turn 4 GiB into 0. Pieces of at
        // most 1 GiB avoid that: 2.5 GiB goes out as 1, 1 and 0.5.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(static_cast<HANDLE>(handle_), data.data(), chunk, &written, nullptr)) {
            ThrowLastError(path_);
        }
        written_ += written;
        data = data.subspan(written);
    }
    Reserve();
}

void OutputFile::Finish(std::int64_t seconds, std::uint32_t nanoseconds) {
    HANDLE handle = static_cast<HANDLE>(handle_);
    // Cleared first, so the destructor does not close the handle a second time if closing fails
    // and throws.
    handle_ = nullptr;
    // 100-nanosecond intervals since 1601-01-01.
    const std::int64_t ticks = (seconds + 11644473600LL) * 10000000LL + nanoseconds / 100;
    // FILETIME holds the value as two 32-bit halves. One second and 250 nanoseconds after the
    // start of 1970 gives 116444736010000002 ticks. The time is set through the handle, so this
    // must come before closing.
    FILETIME time{static_cast<DWORD>(ticks & 0xffffffff), static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32)};
    (void)::SetFileTime(handle, nullptr, nullptr, &time);
    if (!::CloseHandle(handle)) {
        ThrowLastError(path_);
    }
}

} // namespace bs::package
