// The game's launch and its exit.
#include <filesystem>

#include "core/boot_workflow.hpp"
#include "core/main_window_view_model.hpp"

#include "core/app_resources.hpp"
#include "core/launch_arguments.hpp"
#include "core/metadata_handler.hpp"
#include "core/save_slot_search.hpp"
#include "core/utilities_paths.hpp"
#include "platform/device_form.hpp"
#include "platform/packaged_app.hpp"
#include "platform/remove_tree.hpp"
#include "utilities_require.hpp"
#include "workflow_console.hpp"

namespace bs::core {

int GetDeviceFormKind() { return DeviceKindFromForm(platform::DeviceForm()); }

int BootWorkflow::FindLatestSaveSlot() { return core::FindLatestSaveSlot(*vm_.MetadataHandler); }

// Reached only after the program files were found intact. A missing executable gets its own box
// and ends the run.
void BootWorkflow::LaunchGame(bool quickLoad, IDialogService& dialogs) {
    vm_.SetMessageString(AppResources::InitString());
    const std::string executable = vm_.MetadataHandler->GetGameExecutablePath();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(PathFromUtf8(executable), ec)) {
        vm_.ErrorBox(AppResources::WendlockMissingString(), &dialogs);
        RequestShutdown();
        return;
    }
    GameStartInfo = platform::ProcessStartInfo{executable, {}, {}};

    const auto manifest = vm_.MetadataHandler->Manifest();
    const auto& boot = detail::Require(manifest->BootInfo, "boot settings");
    LaunchArguments args;
    // The same GameData folder whose files the cache integrity check hashes.
    args.DataFolder = JoinPath({vm_.RunCacheFolder(), "GameData"});
    args.ProcessId = platform::CurrentProcessId();
    args.ProcessName = platform::CurrentProcessName();
    args.ExtraArgs = boot.ExtraArgs.value_or(std::string());
    args.DeviceKind = GetDeviceFormKind();
    // When this is off, SaveFolder stays unset and the command line carries no --save option.
    if (boot.UseBaseFolderForSaves) {
        const std::string base = PackageManager::IsPackagedApp() ? platform::PackagedLocalFolder()
                                                                 : Utf8FromPath(vm_.Host().ProgramFolder());
        args.SaveFolder = JoinPath({base, "UserData"});
    }
    // Only a quick-load start reads the player settings.
    if (quickLoad && detail::Require(manifest->PlayerServices, "player service settings").AllowQuickLoad) {
        const std::int32_t slot = FindLatestSaveSlot();
        // Slot 0 is a valid slot; a negative number means there is none, and the game then starts
        // without --qload.
        if (slot >= 0) args.QuickLoadSlot = slot;
    }
    GameStartInfo.Arguments = BuildGameArguments(args);

    // The handler holds a plain pointer to this workflow. That works because Stop, which the
    // destructor calls, resets GameProcess and waits for a handler that is running.
    GameProcess = platform::Process::Start(GameStartInfo, [this] { OnGameExited(); });
    // The program is hidden, not ended: it must outlive the game to remove a temporary cache.
    vm_.SetIsWindowVisible(false);
}

// Ends the run once the game has closed. The setting alone decides about removal here, whereas
// DiscardTemporaryCache also requires that this run created the folder.
void BootWorkflow::OnGameExited() {
    try {
        // A folder that is already gone is nothing to report.
        if (UsesTemporaryCache()) platform::RemoveTreeRetrying(vm_.RunCacheFolder());
    } catch (const std::exception& error) {
        // The run still ends: the player is told, rather than left with a hidden, idle program.
        WriteConsoleLine(ErrorText(error));
        // The box can fail as well; catching that here ensures the shutdown below is still
        // reached.
        try {
            vm_.ErrorBox(ErrorMessage(error));
        } catch (...) {
            WriteConsoleLine(CurrentErrorText());
        }
    }
    // Set directly instead of through RequestShutdown, which would call DiscardTemporaryCache
    // again.
    shutdownRequested_ = true;  // the cache went above, or could not go: not tried twice
    vm_.Shutdown();
}

} // namespace bs::core
