#pragma once
// System-wide named mutex: the single-instance lock of one game.
#include <cstdint>
#include <string>
#include <string_view>

namespace bs::platform {

// A mutex shared by every process of the current user session under one name. The creating
// object owns the lock until Close() or destruction; the lock is never inherited by child
// processes. Movable, not copyable. Close() may run on any thread, but one object must not be
// used from two threads at once.
//
// Windows: a kernel mutex in the session namespace, created owned. POSIX: an exclusive flock()
// on a file in a private per-user lock folder ($XDG_RUNTIME_DIR when set, else the temporary
// folder); the file name is derived from the mutex name by escaping, so no name ("/", "..",
// NUL, very long names) can choose where the file lies.
class NamedMutex {
public:
    NamedMutex() noexcept = default;  // holds nothing
    NamedMutex(NamedMutex&& other) noexcept;
    NamedMutex& operator=(NamedMutex&& other) noexcept;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;
    ~NamedMutex();

    // Creates the mutex called `name` and takes it at once. `createdNew` is set to false when a
    // mutex of that name existed already (held by this or another process; on Windows also when
    // it exists but may not be opened, e.g. by an elevated instance or another user): the
    // returned object then owns nothing. An empty name makes an unnamed mutex, which is always
    // new and excludes nobody. Other OS failures throw a bs::Error naming the lock.
    static NamedMutex Create(std::string_view name, bool& createdNew);

    // Releases and closes the mutex; does nothing when nothing is held. Never throws.
    void Close() noexcept;

    // True while this object holds the lock (an unnamed mutex counts as held until Close()).
    bool IsHeld() const noexcept { return held_; }

private:
    bool held_ = false;
    std::intptr_t handle_ = -1;  // POSIX: file descriptor; Windows: HANDLE value; -1 for none
};

// The file name of the POSIX lock file of `name`, without folder (exposed for tests): "mutex-",
// the name with every byte outside [A-Za-z0-9-] written as "_" and two hex digits (a long name
// is cut and followed by "~" and a hash of the whole name), then ".lock". Never holds a
// separator, never starts with a dot, at most 200 characters.
std::string LockFileName(std::string_view name);

} // namespace bs::platform
