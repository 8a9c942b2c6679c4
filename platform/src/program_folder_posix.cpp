/*
 * Finds the running executable through the /proc/self/exe link and derives its folder from that
 * path.
 */
#include "platform/program_folder.hpp"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "posix_error.hpp"

namespace bs::platform {

std::string ProgramPath() {
    std::vector<char> buffer(512);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) detail::ThrowPosixError(errno, "Read link", "/proc/self/exe");
        // readlink cuts a long target off silently, so a completely filled buffer counts as cut
        // off: 512 bytes are read again with room for 1024.
        if (static_cast<size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

std::string ProgramFolder() {
    const std::string path = ProgramPath();
    return path.substr(0, path.rfind('/') + 1);
}

} // namespace bs::platform
