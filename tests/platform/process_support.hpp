#pragma once
// Starting the test helper program and reading what it wrote.
#include <string>
#include <vector>

#include "platform/process.hpp"
#include "test_files.hpp"

namespace bs::platform::test {

// Starts the helper with `arguments`, waits for it, and returns its exit code.
inline int RunHelper(const std::string& arguments, const std::string& folder = {}) {
    auto process = Process::Start({PLATFORM_HELPER, arguments, folder});
    process->WaitForExit();
    return process->ExitCode();
}

// The NUL-ended strings of a file written by the helper's "args" mode.
inline std::vector<std::string> ReadNulSeparated(const std::string& path) {
    const std::string text = bs::test::ReadBytes(path);
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    return parts;
}

} // namespace bs::platform::test
