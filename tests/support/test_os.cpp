#include "test_os.hpp"

#include <cstdlib>
#include <random>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#include <process.h>
#else
#include <unistd.h>
#endif

namespace bs::test {

void SetEnv(const std::string& name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name.c_str(), value.c_str());
#else
    ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

void UnsetEnv(const std::string& name) {
#ifdef _WIN32
    _putenv_s(name.c_str(), ""); // an empty value removes the variable
#else
    ::unsetenv(name.c_str());
#endif
}

int ProcessId() {
#ifdef _WIN32
    return static_cast<int>(GetCurrentProcessId());
#else
    return static_cast<int>(::getpid());
#endif
}

// True where file permissions do not bind the tests (POSIX root).
bool IgnoresPermissions() {
#ifdef _WIN32
    return false;
#else
    return ::geteuid() == 0;
#endif
}

// A new, empty folder of a random name below `parent`.
std::filesystem::path MakeUniqueFolder(const std::filesystem::path& parent, const std::string& prefix) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path folder = parent / (prefix + std::to_string(random()));
        if (std::filesystem::create_directories(folder)) return folder;
    }
    throw std::runtime_error("cannot make a folder below " + parent.string());
}

// A symbolic link at `link` to `target` (a folder link when `folder`). MinGW's libstdc++ does not
// implement std::filesystem's link creation, so Windows calls CreateSymbolicLinkW (without
// administrator rights where developer mode allows it). The error where links cannot be made.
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
