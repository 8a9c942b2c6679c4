#include "test_os.hpp"

#include <chrono>
#include <cstdlib>
#include <random>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#include <process.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace bs::test {

#ifdef _WIN32
namespace {

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr,
                        nullptr);
    return utf8;
}

} // namespace
#endif

std::optional<std::string> GetEnv(const std::string& name) {
#ifdef _WIN32
    const wchar_t* value = _wgetenv(Wide(name).c_str());
    if (value == nullptr) return std::nullopt;
    return Utf8(value);
#else
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
#endif
}

void SetEnv(const std::string& name, const std::string& value) {
#ifdef _WIN32
    // The C runtime passes the change on to the process environment the system calls read.
    _wputenv_s(Wide(name).c_str(), Wide(value).c_str());
#else
    ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

void UnsetEnv(const std::string& name) {
#ifdef _WIN32
    _wputenv_s(Wide(name).c_str(), L""); // an empty value removes the variable
#else
    ::unsetenv(name.c_str());
#endif
}

const std::vector<FolderVariable>& FolderVariables() {
#ifdef _WIN32
    // GetTempPathW reads TMP, then TEMP; the other known folders come from the system, not the
    // environment.
    static const std::vector<FolderVariable> variables{{"TMP", "tmp"}, {"TEMP", "tmp"}};
#else
    // The per-user XDG folders are left to derive from HOME; the system data folders are the
    // scratch one alone, so nothing is ever written below /usr.
    static const std::vector<FolderVariable> variables{
        {"TMPDIR", "tmp"},       {"HOME", "home"},    {"XDG_RUNTIME_DIR", "run"}, {"XDG_DATA_DIRS", "share"},
        {"XDG_DATA_HOME", ""},   {"XDG_CONFIG_HOME", ""}, {"XDG_CACHE_HOME", ""}, {"XDG_STATE_HOME", ""}};
#endif
    return variables;
}

int ProcessId() {
#ifdef _WIN32
    return static_cast<int>(GetCurrentProcessId());
#else
    return static_cast<int>(::getpid());
#endif
}

bool IgnoresPermissions() {
#ifdef _WIN32
    return false;
#else
    return ::geteuid() == 0;
#endif
}

std::filesystem::path MakeUniqueFolder(const std::filesystem::path& parent, const std::string& prefix) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path folder = parent / (prefix + std::to_string(random()));
        if (std::filesystem::create_directories(folder)) return folder;
    }
    throw std::runtime_error("cannot make a folder below " + parent.string());
}

std::error_code MakeSymlink(const std::filesystem::path& target, const std::filesystem::path& link,
                                   bool folder) {
    std::error_code ec;
#ifdef _WIN32
    DWORD flags = folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), flags | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
        !CreateSymbolicLinkW(link.c_str(), target.c_str(), flags))
        ec = std::error_code(static_cast<int>(GetLastError()), std::system_category());
    // Wine makes the link but cannot always find it again: then there is no usable link.
    else if (std::filesystem::exists(target) && GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES)
        ec = std::error_code(static_cast<int>(GetLastError()), std::system_category());
#else
    if (folder) std::filesystem::create_directory_symlink(target, link, ec);
    else std::filesystem::create_symlink(target, link, ec);
#endif
    return ec;
}

std::int64_t WriteTimeSeconds(const std::filesystem::path& file) {
#ifdef _WIN32
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(file, ec);
    if (ec) return -1;
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::file_clock::to_sys(time).time_since_epoch()).count();
#else
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) return -1;
    return st.st_mtim.tv_sec;
#endif
}

std::filesystem::path LongForm(const std::filesystem::path& path) {
#ifdef _WIN32
    std::filesystem::path absolute = std::filesystem::absolute(path).lexically_normal();
    absolute.make_preferred();
    return std::filesystem::path(L"\\\\?\\" + absolute.native());
#else
    return path;
#endif
}

} // namespace bs::test
