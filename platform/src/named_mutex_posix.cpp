/*
 * Implements the named mutex on POSIX as an exclusive flock on a file in a private folder of the
 * user. Create checks the folder, opens the lock file in it and tries the lock without waiting. On
 * success the descriptor moves into the mutex, and closing it gives up the lock; the file itself
 * stays.
 */
#include "platform/named_mutex.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "common/errors.hpp"
#include "platform/known_folders.hpp"
#include "posix_error.hpp"

namespace bs::platform {
namespace {

class Fd final {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { if (fd_ >= 0) close(fd_); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor to the caller, and the destructor then closes nothing.
    int release() { return std::exchange(fd_, -1); }
private:
    int fd_;
};

// The private per-user folder of the lock files: created 0700 when missing; refused when it is
// a link, not ours, or open to others.
std::string LockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/bootstrapper-locks";
    return TempFolder() + "bootstrapper-locks-" + std::to_string(getuid());
}

int OpenLockFolder(const std::string& folder) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        detail::ThrowPosixError(errno, "Create folder", folder);
    // mkdir's EEXIST does not say what is there, so the folder is opened without following a link
    // and checked through its descriptor. Create opens the lock file relative to that same
    // descriptor, so a path changed in between has no effect.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) detail::ThrowPosixError(errno, "Open folder", folder);
    Fd guard(fd);
    struct stat info {};
    if (fstat(fd, &info) != 0) detail::ThrowPosixError(errno, "Read folder", folder);
    // 077 covers the bits of group and others: mode 0700 passes, 0750 leaves 050 and is refused.
    if (info.st_uid != geteuid() || (info.st_mode & 077) != 0)
        throw PathAccessDenied(folder);
    return guard.release();
}

} // namespace

NamedMutex NamedMutex::Create(std::string_view name, bool& createdNew) {
    NamedMutex mutex;
    createdNew = true;
    // Without a name there is nothing to share, so the mutex is held at once and no file is
    // opened.
    if (name.empty()) {
        mutex.held_ = true;
        return mutex;
    }
    const std::string folder = LockFolder();
    const std::string file = LockFileName(name);
    Fd folderFd(OpenLockFolder(folder));
    Fd fd(openat(folderFd.get(), file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0) detail::ThrowPosixError(errno, "Open lock", folder + "/" + file);
    int result;
    while ((result = flock(fd.get(), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
    if (result != 0) {
        if (errno == EWOULDBLOCK) {
            // Someone else holds the lock, perhaps this very process, as flock belongs to each
            // separate open. The caller gets a mutex that is not held.
            createdNew = false;
            return mutex;
        }
        detail::ThrowPosixError(errno, "Lock", folder + "/" + file);
    }
    // Without release(), `fd` would close the descriptor on return and drop the lock just taken.
    mutex.handle_ = fd.release();
    mutex.held_ = true;
    return mutex;
}

void NamedMutex::Close() noexcept {
    if (handle_ >= 0) close(static_cast<int>(handle_));
    // Reset so that a second Close cannot close a descriptor that has since been given the same
    // number.
    handle_ = -1;
    held_ = false;
}

} // namespace bs::platform
