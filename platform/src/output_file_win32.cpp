#include "platform/output_file.hpp"

#include <windows.h>

#include <algorithm>

#include "common/errors.hpp"
#include "common/text.hpp"
#include "temporary_name.hpp"
#include "win32_error.hpp"

namespace bs::platform {
namespace {

constexpr std::uint64_t ReserveStep = 64ull * 1024 * 1024;
// Smaller files are not reserved: the file system places them well as they are written, and a
// reservation would cost one more call for each of many small files.
constexpr std::uint64_t ReserveFrom = 1024 * 1024;
constexpr int NameAttempts = 16;
// Another writer's replacement of the same target, or a scanner, may hold it for a moment.
constexpr int ReplaceAttempts = 200;

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

[[noreturn]] void ThrowFileError(DWORD error, std::string_view operation, const std::filesystem::path& path) {
    detail::ThrowWin32Error(error, operation, Utf8FromPath(path), PathRole::File);
}

bool IsFolder(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

} // namespace

OutputFile::OutputFile(const std::filesystem::path& target, std::uint64_t size) : target_(target), size_(size) {
    if (IsFolder(target)) {
        throw NameAlreadyTaken(Utf8FromPath(target)); // before a new file is made beside it
    }
    for (int attempt = 0; handle_ == -1; ++attempt) {
        temporary_ = detail::TemporarySibling(target);
        // CREATE_NEW fails on anything already at the name, a link or junction included.
        HANDLE handle = ::CreateFileW(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            handle_ = reinterpret_cast<std::intptr_t>(handle);
            continue;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS || attempt + 1 >= NameAttempts) {
            ThrowFileError(error, "Create", target);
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
    if (handle_ != -1) {
        ::CloseHandle(AsHandle(handle_));
        handle_ = -1;
    }
}

void OutputFile::Reserve() {
    if (size_ >= ReserveFrom && reserved_ < size_ && written_ + ReserveStep / 2 >= reserved_) {
        const std::uint64_t next = std::min(size_, written_ + ReserveStep);
        FILE_ALLOCATION_INFO info{};
        info.AllocationSize.QuadPart = static_cast<LONGLONG>(next);
        reserved_ = ::SetFileInformationByHandle(AsHandle(handle_), FileAllocationInfo, &info, sizeof info)
                        ? next : size_;
    }
}

void OutputFile::Write(std::span<const std::byte> data) {
    while (!data.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(AsHandle(handle_), data.data(), chunk, &written, nullptr)) {
            ThrowFileError(::GetLastError(), "Write", target_);
        }
        written_ += written;
        data = data.subspan(written);
    }
    Reserve();
}

void OutputFile::Commit(std::int64_t seconds, std::uint32_t nanoseconds) {
    HANDLE handle = AsHandle(handle_);
    handle_ = -1;
    // 100-nanosecond intervals since 1601-01-01.
    const std::int64_t ticks = (seconds + 11644473600LL) * 10000000LL + nanoseconds / 100;
    FILETIME time{static_cast<DWORD>(ticks & 0xffffffff), static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32)};
    (void)::SetFileTime(handle, nullptr, nullptr, &time);
    if (!::CloseHandle(handle)) {
        ThrowFileError(::GetLastError(), "Write", target_);
    }
    // The rename replaces a file or link at the target; it never writes through a link there.
    for (int attempt = 1; !::MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING); ++attempt) {
        const DWORD error = ::GetLastError();
        if (IsFolder(target_)) {
            throw NameAlreadyTaken(Utf8FromPath(target_));
        }
        const bool busy = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
        if (!busy || attempt >= ReplaceAttempts) {
            ThrowFileError(error, "Replace", target_);
        }
        ::Sleep(attempt < 10 ? 0 : 1);
    }
    committed_ = true;
}

} // namespace bs::platform
