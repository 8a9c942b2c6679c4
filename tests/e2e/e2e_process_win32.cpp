/*
 * Runs a child program with CreateProcessW, its output appended to a file, and reports its exit
 * code. The constructor converts the UTF-8 arguments and environment to one quoted command line
 * and one wide block, then keeps the process handle in handle_ for Wait and the destructor. Wait
 * stores the code in exitCode_ once the process has ended; while that is empty, the destructor
 * terminates the process before closing the handle.
 */
#include "e2e_process.hpp"

#include <windows.h>

#include <cwchar>
#include <stdexcept>

#include "e2e_win32_text.hpp"

namespace bs::e2e {
namespace {

// One argument as the C runtime's command-line splitter gives it back: quoted when it is empty
// or holds white space or a quote; backslashes doubled only before a quote.
std::wstring Quote(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    for (auto it = argument.begin();; ++it) {
        std::size_t backslashes = 0;
        for (; it != argument.end() && *it == L'\\'; ++it) ++backslashes;
        if (it == argument.end()) {
            // These backslashes will stand before the closing quote. Undoubled, the last one would
            // escape it, so an argument ending in one backslash ends in two and then the quote.
            quoted.append(backslashes * 2, L'\\');
            break;
        }
        // One backslash before a quote becomes 1 * 2 + 1 = 3: two that read back as one, and one
        // that escapes the quote. Before other characters the count is unchanged.
        quoted.append(*it == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        quoted += *it;
    }
    return quoted + L'"';
}

// Changes ASCII letters only. Windows ignores case in variable names, so "Path" and "PATH" must
// end up as one key of the map.
std::string Upper(std::string name) {
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

// The NUL-separated block CreateProcessW takes, ending in two NULs.
std::wstring EnvironmentBlock(const Environment& env) {
    std::wstring block;
    for (const auto& [name, value] : env) block += Widen(name) + L'=' + Widen(value) + L'\0';
    return block + L'\0';
}

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + " (Windows error " + std::to_string(GetLastError()) + ")");
}

} // namespace

Environment CurrentEnvironment() {
    Environment env;
    wchar_t* block = GetEnvironmentStringsW();
    if (block == nullptr) return env;
    // The entries lie end to end, each closed by a NUL; the + 1 steps over it, and an empty entry
    // marks the end.
    for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
        const std::string text = Narrow(entry);
        const auto eq = text.find('=', 1);  // names like "=C:" begin with "="
        if (eq != std::string::npos) env[Upper(text.substr(0, eq))] = text.substr(eq + 1);
    }
    FreeEnvironmentStringsW(block);
    return env;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Environment& env,
                           const std::filesystem::path& outputFile)
    : outputFile_(outputFile) {
    // at(0) throws std::out_of_range for an empty argv, before any handle is opened.
    const std::wstring application = std::filesystem::path(Widen(argv.at(0))).make_preferred().wstring();
    std::wstring commandLine = Quote(application);
    for (std::size_t i = 1; i < argv.size(); ++i) commandLine += L' ' + Quote(Widen(argv[i]));
    std::wstring block = EnvironmentBlock(env);

    // TRUE makes the two file handles inheritable; the child can use them as its standard handles
    // only with this and the inherit argument of CreateProcessW.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE output = CreateFileW(outputFile.wstring().c_str(), FILE_APPEND_DATA,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE) Fail("cannot open " + outputFile.string());
    const HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION created{};
    // CreateProcessW may write into the command line, so it gets the buffer of a string that is
    // not const.
    const BOOL started = CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &startup, &created);
    // Saved at once because the CloseHandle calls below may change the last error, which Fail
    // reads.
    const DWORD error = GetLastError();
    // The child has its own inherited copies by now. Closing before the check also covers failure,
    // since a constructor that throws runs no destructor.
    CloseHandle(output);
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    if (!started) {
        SetLastError(error);
        Fail("cannot start " + argv[0]);
    }
    CloseHandle(created.hThread);
    handle_ = reinterpret_cast<std::intptr_t>(created.hProcess);
    pid_ = static_cast<int>(created.dwProcessId);
}

ChildProcess::~ChildProcess() {
    const HANDLE process = reinterpret_cast<HANDLE>(handle_);
    if (!exitCode_) {
        TerminateProcess(process, 1);
        // TerminateProcess returns before the process is gone, so this waits for the end, for at
        // most 30 seconds.
        WaitForSingleObject(process, 30000);
    }
    CloseHandle(process);
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    if (exitCode_) return exitCode_;
    const HANDLE process = reinterpret_cast<HANDLE>(handle_);
    DWORD code = 0;
    // On a timeout exitCode_ stays empty, and a later call can wait again.
    if (WaitForSingleObject(process, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(process, &code))
        exitCode_ = static_cast<int>(code);
    return exitCode_;
}

} // namespace bs::e2e
