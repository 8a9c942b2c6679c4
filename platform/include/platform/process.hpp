#pragma once
// Starting a program with one argument string, its exit notification, and the current process.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bs::platform {

// Splits `arguments` into arguments by the Windows command-line rules that CommandLineToArgvW
// and the C runtime apply after the program name: white space (space, tab) separates arguments
// outside quotes; a double quote opens or closes a quoted run; inside a quoted run "" stands for
// one quote; 2n backslashes before a quote give n backslashes and the quote acts as above, 2n+1
// give n backslashes and a literal quote; backslashes not followed by a quote are literal.
// A quoted empty run ("") is an empty argument. Pure; thread-safe.
std::vector<std::string> SplitCommandLine(std::string_view arguments);

// What to start: the executable's full path (UTF-8; a relative one is resolved differently by
// the two systems when a working folder is given), the argument string exactly as the program
// is to receive it after its own path, and the working folder (empty: the current folder).
struct ProcessStartInfo {
    std::string FileName;
    std::string Arguments;
    std::string WorkingDirectory;
};

// A started child process. The executable is started directly, never through a shell, with this
// process's environment. Windows: CreateProcessW with the command line "\"FileName\" Arguments".
// POSIX: posix_spawn with argv = FileName followed by SplitCommandLine(Arguments).
// The object owns the thread that waits for the child's exit. Destroying it never kills the child:
// it stops that thread and joins it, so a notification that is running completes first and one
// that has not begun never comes. Never destroy it from inside its own `onExited`.
class Process {
public:
    virtual ~Process() = default;

    // Starts the program. `onExited`, when given, is called at most once, on the object's watcher
    // thread (never the caller's), after the child has exited, unless the object is destroyed
    // first; it must not throw (an escaping exception ends the program). The child starts with default signal actions and no blocked signals
    // (POSIX) and inherits no handle or descriptor opened by this layer. Throws the mapped OS error (e.g.
    // bs::NotFoundError for a missing executable, bs::AccessDeniedError) when it cannot start.
    static std::unique_ptr<Process> Start(const ProcessStartInfo& info,
                                          std::function<void()> onExited = {});

    // The child's process id.
    virtual int Id() const noexcept = 0;
    // Blocks until the child has exited and `onExited` has returned. Must not be called from
    // inside `onExited` itself.
    virtual void WaitForExit() = 0;
    // True once the child has exited (the notification may still be running).
    virtual bool HasExited() const = 0;
    // The child's exit code (POSIX: 128 + signal for a signalled child); only valid once
    // HasExited() is true, -1 before.
    virtual int ExitCode() const = 0;
};

// This process's id.
int CurrentProcessId() noexcept;

// This process's name as the system reports it for the running process: the executable's file
// name without its extension. Throws bs::IoError when the system cannot tell.
std::string CurrentProcessName();

} // namespace bs::platform
