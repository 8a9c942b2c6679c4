#include "platform/process.hpp"

#include <windows.h>

#include <thread>

#include "platform/program_folder.hpp"
#include "win32_error.hpp"
#include "win32_text.hpp"

namespace bs::platform {
namespace {

// Shared by the process object and its watcher thread; the last owner closes the handles.
struct ExitState {
    HANDLE process = nullptr;
    HANDLE notified = nullptr;  // manual-reset event, set once the notification has returned
    HANDLE stopped = nullptr;   // manual-reset event, set when the watcher is to stop
    std::function<void()> onExited;
    ~ExitState() {
        if (process != nullptr) CloseHandle(process);
        if (notified != nullptr) CloseHandle(notified);
        if (stopped != nullptr) CloseHandle(stopped);
    }
};

// Waits for the child's exit or the stop event, whichever comes first. The owner sets the event
// itself: a std::stop_callback here can hang for good under MinGW's libstdc++, whose callback
// destructor waits for a callback running on another thread through an atomic wait that may miss
// its wake-up.
void Watch(std::shared_ptr<ExitState> state) {
    const HANDLE handles[] = {state->process, state->stopped};
    if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) != WAIT_OBJECT_0) return;
    if (state->onExited) state->onExited();
    SetEvent(state->notified);
}

class Win32Process final : public Process {
public:
    Win32Process(int id, std::shared_ptr<ExitState> state)
        : id_(id), state_(state), watcher_(Watch, std::move(state)) {}
    ~Win32Process() override {
        SetEvent(state_->stopped);
        watcher_.join();
    }

    int Id() const noexcept override { return id_; }

    void WaitForExit() override { WaitForSingleObject(state_->notified, INFINITE); }

    bool HasExited() const override {
        return WaitForSingleObject(state_->process, 0) == WAIT_OBJECT_0;
    }

    int ExitCode() const override {
        DWORD code = 0;
        if (!HasExited() || !GetExitCodeProcess(state_->process, &code)) return -1;
        return static_cast<int>(code);
    }

private:
    int id_;
    std::shared_ptr<ExitState> state_;
    std::jthread watcher_;
};

} // namespace

std::unique_ptr<Process> Process::Start(const ProcessStartInfo& info,
                                        std::function<void()> onExited) {
    const std::wstring application = detail::Widen(info.FileName);
    std::wstring commandLine = L"\"" + application + L"\" " + detail::Widen(info.Arguments);
    const std::wstring folder = detail::Widen(info.WorkingDirectory);

    auto state = std::make_shared<ExitState>();
    state->onExited = std::move(onExited);
    state->notified = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    state->stopped = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (state->notified == nullptr || state->stopped == nullptr)
        detail::ThrowLastWin32Error("Start process", info.FileName);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION created{};
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_UNICODE_ENVIRONMENT, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &created))
        detail::ThrowLastWin32Error("Start process", info.FileName);
    CloseHandle(created.hThread);
    state->process = created.hProcess;
    return std::make_unique<Win32Process>(static_cast<int>(created.dwProcessId), std::move(state));
}

int CurrentProcessId() noexcept { return static_cast<int>(GetCurrentProcessId()); }

std::string CurrentProcessName() {
    const std::string path = ProgramPath();
    std::string name = path.substr(path.find_last_of("\\/") + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot != 0) name.erase(dot);
    return name;
}

} // namespace bs::platform
