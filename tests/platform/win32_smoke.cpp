// Built by scripts/check-win32.sh with the MinGW-w64 cross compiler and linked against every
// Win32 platform source, so a missing definition or system library shows up without a Windows
// machine. Run on Windows it prints what the platform layer reports there.
#include <cstdio>
#include <exception>
#include <string>

#include "platform/device_form.hpp"
#include "platform/drive.hpp"
#include "platform/known_folders.hpp"
#include "platform/named_mutex.hpp"
#include "platform/packaged_app.hpp"
#include "platform/process.hpp"
#include "platform/program_folder.hpp"
#include "platform/remove_tree.hpp"
#include "platform/ui_language.hpp"

namespace {

// Runs one query and prints its result or its error, so that a query that throws does not keep the
// later ones from running.
template <typename F>
void Show(const char* what, F&& query) {
    try {
        // The query runs before printf does, so a throw leaves no half-written line; the temporary
        // string lives until printf returns.
        std::printf("%s: %s\n", what, query().c_str());
    } catch (const std::exception& error) {
        std::printf("%s failed: %s\n", what, error.what());
    }
}

} // namespace

int main() {
    using namespace bs::platform;
    Show("temp", [] { return TempFolder(); });
    Show("common app data", [] { return CommonAppDataFolder(); });
    Show("local app data", [] { return LocalAppDataFolder(); });
    Show("profile", [] { return UserProfileFolder(); });
    Show("program", [] { return ProgramFolder(); });
    Show("process", [] { return CurrentProcessName() + " " + std::to_string(CurrentProcessId()); });
    Show("packaged", [] { return std::string(IsPackagedApp() ? "yes" : "no"); });
    Show("local cache", [] { return PackagedLocalCacheFolder(); });
    Show("device form", [] { return std::to_string(DeviceForm()); });
    Show("ui culture", [] { return UiCultureName(); });
    Show("drive", [] {
        const std::string temp = TempFolder();
        return DriveRoot(temp) + " free " + std::to_string(FreeBytesAvailable(temp)) +
               " full control " + (HasFullControlRule(temp) ? "yes" : "no");
    });
    // The second handle is made while the first still holds the name, so `first` must come back
    // true and `second` false.
    Show("mutex", [] {
        bool first = false, second = false;
        NamedMutex a = NamedMutex::Create("bs-win32-smoke", first);
        NamedMutex b = NamedMutex::Create("bs-win32-smoke", second);
        return std::string(first && !second ? "ok" : "WRONG");
    });
    // Appending the name directly relies on TempFolder() ending in a separator. Nothing of that
    // name is expected, so false, printed as "ok", is the right answer.
    Show("remove", [] { return std::string(RemoveTree(TempFolder() + "bs-missing") ? "?" : "ok"); });
    // The command ends with status 3, so the line should read "start: 3"; the exit code is read
    // only after the wait.
    Show("start", [] {
        auto process = Process::Start({"C:\\Windows\\System32\\cmd.exe", "/c exit 3", ""}, [] {});
        process->WaitForExit();
        return std::to_string(process->ExitCode());
    });
    // The status is 0 even when queries failed: failures show in the printed text alone.
    return 0;
}
