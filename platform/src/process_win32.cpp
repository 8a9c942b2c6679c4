#include "platform/process.hpp"

#include <windows.h>

#include "platform/program_folder.hpp"
#include "win32_error.hpp"
#include "win32_text.hpp"

namespace bs::platform {
namespace {

// Shared by the process object and its watcher thread; the last owner closes the handles.
struct ExitState {
    HANDLE process = nullptr;
    HANDLE notified = nullptr;  // manual-reset event, set once the notification has returned
    std::function<void()> onExited;
    ~ExitState() {
        if (process != nullptr) CloseHandle(process);
        if (notified != nullptr) CloseHandle(notified);
    }
};

DWORD WINAPI Watch(void* parameter) {
    auto* owned = static_cast<std::shared_ptr<ExitState>*>(parameter);
    const std::shared_ptr<ExitState> state = *owned;
    delete owned;
    WaitForSingleObject(state->process, INFINITE);
    if (state->onExited) state->onExited();
    SetEvent(state->notified);
    return 0;
}

class Win32Process final : public Process {
public:
    Win32Process(int id, std::shared_ptr<ExitState> state) : id_(id), state_(std::move(state)) {}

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
    if (state->notified == nullptr) detail::ThrowLastWin32Error("Start process", info.FileName);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION created{};
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_UNICODE_ENVIRONMENT, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &created))
        detail::ThrowLastWin32Error("Start process", info.FileName);
    CloseHandle(created.hThread);
    state->process = created.hProcess;

    auto* forThread = new std::shared_ptr<ExitState>(state);
    HANDLE watcher = CreateThread(nullptr, 0, Watch, forThread, 0, nullptr);
    if (watcher == nullptr) {
        delete forThread;
        detail::ThrowLastWin32Error("Watch process", info.FileName);
    }
    CloseHandle(watcher);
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
