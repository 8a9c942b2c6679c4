#pragma once
// Child processes for the end-to-end tests: started with an exact argument list and environment,
// their standard output and error written to a file. POSIX: posix_spawn; Windows: CreateProcessW
// with a command line quoted by the rules the child's C runtime splits it by. Not thread-safe.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bs::e2e {

// Names and values in UTF-8. Windows: names in upper case, as the system compares them without
// regard to case.
using Environment = std::map<std::string, std::string>;

// The current process's environment as a map.
Environment CurrentEnvironment();

class ChildProcess final {
public:
    // Starts `argv[0]` (a path) with `argv` and `env`; stdout and stderr go to `outputFile`.
    // Throws std::runtime_error when the process cannot be started.
    ChildProcess(const std::vector<std::string>& argv, const Environment& env,
                 const std::filesystem::path& outputFile);
    ~ChildProcess();  // kills the process if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int Pid() const noexcept { return pid_; }
    // The exit code once the process has ended within `timeout`; none when it still runs (it is
    // then left running). POSIX: a process ended by a signal gives 128 + the signal number.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    std::string Output() const;  // what it has written so far

private:
    int pid_ = -1;
    std::intptr_t handle_ = 0;  // Windows: the process handle
    std::optional<int> exitCode_;
    std::filesystem::path outputFile_;
};

// Waits until `predicate` holds, polling; false when `timeout` passes first.
template <class Predicate>
bool WaitUntil(Predicate predicate, std::chrono::milliseconds timeout);

// Reads a whole file; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& file);

} // namespace bs::e2e

#include <thread>

template <class Predicate>
bool bs::e2e::WaitUntil(Predicate predicate, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
