/*
 * Starts child processes with posix_spawn and follows each one from a watcher thread. Start builds
 * the arguments and signal setup, then hands the new process id to a PosixProcess, whose thread
 * runs Watch. Watch polls for the exit, records it in the shared ExitState, calls onExited and
 * then wakes those in WaitForExit. The flags and the exit code are read and written under the
 * state's lock.
 */
#include "platform/process.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

#include "platform/program_folder.hpp"
#include "posix_error.hpp"

extern char** environ;

namespace bs::platform {
namespace {

// exited is set as soon as the exit is seen, notified only after onExited has returned. The exit
// code stays -1 until then or when it can't be learned.
struct ExitState {
    std::mutex lock;
    std::condition_variable changed;
    bool exited = false;
    bool notified = false;
    int exitCode = -1;
};

void Watch(std::stop_token stop, pid_t pid, std::shared_ptr<ExitState> state,
           std::function<void()> onExited);

class PosixProcess final : public Process {
public:
    PosixProcess(pid_t pid, std::shared_ptr<ExitState> state, std::function<void()> onExited)
        : pid_(pid), state_(state), watcher_(Watch, pid, std::move(state), std::move(onExited)) {}
    ~PosixProcess() override = default;  // the watcher's jthread stops and joins

    int Id() const noexcept override { return pid_; }

    // Waits for notified rather than exited, so onExited has finished when this returns. Calling
    // it from inside onExited would therefore block for good.
    void WaitForExit() override {
        std::unique_lock guard(state_->lock);
        state_->changed.wait(guard, [&] { return state_->notified; });
    }

    bool HasExited() const override {
        std::lock_guard guard(state_->lock);
        return state_->exited;
    }

    int ExitCode() const override {
        std::lock_guard guard(state_->lock);
        return state_->exitCode;
    }

private:
    pid_t pid_;
    std::shared_ptr<ExitState> state_;
    // Declared last, so the thread starts after the other members are set and is joined before
    // they are destroyed.
    std::jthread watcher_;
};

// A child that returns 3 gives 3; one killed by signal 9 gives 128 + 9 = 137, as shells report it.
int ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Looks for the child's exit every few milliseconds, so that a stop request is seen at once; a
// stopped watcher leaves the child to the system (it is reaped when this process ends).
void Watch(std::stop_token stop, pid_t pid, std::shared_ptr<ExitState> state,
           std::function<void()> onExited) {
    constexpr auto kPollInterval = std::chrono::milliseconds(10);
    int status = 0;
    pid_t result = 0;
    std::mutex sleepLock;
    std::condition_variable_any sleep;
    for (;;) {
        // WNOHANG returns 0 while the child still runs. An interrupted call is tried again, while
        // other failures end the loop and leave the code at -1.
        result = waitpid(pid, &status, WNOHANG);
        if (result == pid || (result < 0 && errno != EINTR)) break;
        std::unique_lock guard(sleepLock);
        // The predicate is false throughout, so the sleep ends by the interval or by a stop
        // request, which wakes it early.
        sleep.wait_for(guard, stop, kPollInterval, [] { return false; });
        // After a stop neither flag is set and onExited is not called.
        if (stop.stop_requested()) return;
    }
    {
        std::lock_guard guard(state->lock);
        state->exited = true;
        state->exitCode = result == pid ? ExitCodeOf(status) : -1;
    }
    state->changed.notify_all();
    // Called without the lock held, so the callback can use HasExited and ExitCode, which take it.
    if (onExited) onExited();
    {
        std::lock_guard guard(state->lock);
        state->notified = true;
    }
    state->changed.notify_all();
}

// The child starts with no blocked signals and every signal at its default action, whatever
// the starting thread had set up for itself.
class SpawnSetup final {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        // The mask and the default set take effect only with these flags.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

} // namespace

std::unique_ptr<Process> Process::Start(const ProcessStartInfo& info,
                                        std::function<void()> onExited) {
    std::vector<std::string> arguments = SplitCommandLine(info.Arguments);
    arguments.insert(arguments.begin(), info.FileName);
    // The pointers refer into the strings of arguments, which must not change or go away before
    // posix_spawn returns.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    SpawnSetup setup;
    if (!info.WorkingDirectory.empty()) {
        // The folder change happens in the child, so this process keeps its own working directory.
        const int error =
            posix_spawn_file_actions_addchdir_np(&setup.actions, info.WorkingDirectory.c_str());
        if (error != 0) detail::ThrowPosixError(error, "Start process", info.FileName);
    }
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno.
    const int error =
        posix_spawn(&pid, info.FileName.c_str(), &setup.actions, &setup.attributes, argv.data(),
                    environ);
    if (error != 0) detail::ThrowPosixError(error, "Start process", info.FileName);

    return std::make_unique<PosixProcess>(pid, std::make_shared<ExitState>(), std::move(onExited));
}

int CurrentProcessId() noexcept { return static_cast<int>(getpid()); }

std::string CurrentProcessName() {
    const std::string path = ProgramPath();
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole text.
    std::string name = path.substr(path.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    // Only the last extension goes: "a.b.c" gives "a.b", and ".tool" keeps its leading dot.
    if (dot != std::string::npos && dot != 0) name.erase(dot);
    return name;
}

} // namespace bs::platform
