// The boot workflow: its thread, manifest, single-instance rule and the maintenance launch modes.
#include "core/boot_workflow.hpp"

#include <filesystem>

#include "common/text.hpp"
#include "core/app_resources.hpp"
#include "core/main_window_view_model.hpp"
#include "core/metadata_handler.hpp"
#include "core/utilities_paths.hpp"
#include "platform/named_mutex.hpp"
#include "platform/remove_tree.hpp"
#include "workflow_console.hpp"

namespace bs::core {
namespace {

bool IsFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(PathFromUtf8(path), ec);
}

// False also when the path cannot be examined: only what is surely not there counts as absent.
bool IsAbsent(const std::string& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(PathFromUtf8(path), ec).type() == std::filesystem::file_type::not_found;
}

} // namespace

BootWorkflow::BootWorkflow(MainWindowViewModel& viewModel) : vm_(viewModel) {}

BootWorkflow::~BootWorkflow() { Stop(); }

void BootWorkflow::Start() {
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

void BootWorkflow::Stop() {
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
    GameProcess.reset();  // stops watching a game that still runs; waits for a running exit handler
}

void BootWorkflow::RequestShutdown() {
    DiscardTemporaryCache();
    shutdownRequested_ = true;
    vm_.Shutdown();
}

bool BootWorkflow::UsesTemporaryCache() const {
    if (!vm_.MetadataHandler || !vm_.PackageManager) return false;
    const auto manifest = vm_.MetadataHandler->Manifest();
    return manifest->Config && manifest->Config->UseTemporaryCache;
}

void BootWorkflow::DiscardTemporaryCache() noexcept {
    try {
        if (ownsTemporaryCache_) platform::RemoveTree(vm_.RunCacheFolder());
    } catch (...) {
        WriteConsoleLine(CurrentErrorText());
    }
}

void BootWorkflow::Run(std::stop_token stop) {
    std::shared_ptr<IDialogService> dialogs;
    try {
        dialogs = vm_.GetService<IDialogService>();
    } catch (...) {
        // Without a dialog service nothing can be shown: the error goes to the console and the
        // run ends, rather than leaving the window open for good.
        WriteConsoleLine(CurrentErrorText());
        RequestShutdown();
        return;
    }
    vm_.SetMessageString(AppResources::LoadDataString());
    vm_.SetIsStatusIndeterminate(true);
    try {
        RunWorkflow(*dialogs, stop);
    } catch (const std::exception& error) {
        if (!stop.stop_requested()) {
            WriteConsoleLine(ErrorText(error));
            try {
                vm_.ErrorBox(ErrorMessage(error), dialogs.get());
            } catch (...) {
                WriteConsoleLine(CurrentErrorText());
            }
            RequestShutdown();
        }
    } catch (...) {
        WriteConsoleLine(CurrentErrorText());
        RequestShutdown();
    }
    // A stopped run ends where it is: the program is closing, so no box and no shutdown request;
    // a temporary cache this run made could serve no later run.
    if (stop.stop_requested() && !GameProcess) DiscardTemporaryCache();
}

void BootWorkflow::RunWorkflow(IDialogService& dialogs, const std::stop_token& stop) {
    const std::string manifestPath = JoinPath({Utf8FromPath(vm_.Host().ProgramFolder()), "GameConfig.pmcf"});
    if (!IsFile(manifestPath)) {
        vm_.ErrorBox(AppResources::ManifestMissingString(), &dialogs);
        RequestShutdown();
        return;
    }
    vm_.MetadataHandler = vm_.GetService<IMetadataHandler>();
    const ManifestLoad loaded = vm_.MetadataHandler->LoadManifest(manifestPath);

    vm_.SetMessageString(AppResources::InitString());
    const auto manifest = vm_.MetadataHandler->Manifest();
    if (!manifest->BootInfo) throw InvalidDataError("The manifest has no boot settings.");
    const std::string gameName = manifest->BootInfo->GameName.value_or(std::string());
    if (!IsBlank(gameName)) vm_.SetWindowTitle(gameName);
    if (loaded == ManifestLoad::OtherVersion) {
        vm_.ErrorBox(AppResources::ManifestVersionMismatchString(), &dialogs);
        RequestShutdown();
        return;
    }

    vm_.PackageManager = vm_.GetService<IPackageManager>();
    bool createdNew = false;
    vm_.InstanceMutex = std::make_shared<platform::NamedMutex>(platform::NamedMutex::Create(gameName, createdNew));
    if (!createdNew) {
        vm_.ErrorBox(AppResources::AppAlreadyRunning(), &dialogs);
        RequestShutdown();
        return;
    }
    ownsTemporaryCache_ = UsesTemporaryCache() && IsAbsent(vm_.RunCacheFolder());

    switch (vm_.LaunchMode) {
    case LaunchMode::Cleanup:
        vm_.PackageManager->DeleteCache();
        RequestShutdown();
        return;
    case LaunchMode::Prebuild:
        vm_.SetMessageString(AppResources::CheckUpdatesString());
        BuildCache(stop);
        if (IsShutdownRequested()) return;
        if (CurrentPackageStatus == PackageStatus::UpToDate && vm_.MetadataHandler->IsCacheCheckEnabled() &&
            CheckCacheIntegrity(vm_.RunCacheFolder(), stop) != FileStatus::Intact) {
            vm_.SetMessageString(AppResources::RebuildCacheString());
            RebuildCache(stop);
        }
        RequestShutdown();
        return;
    case LaunchMode::Rebuild:
        vm_.SetMessageString(AppResources::RebuildCacheString());
        RebuildCache(stop);
        RequestShutdown();
        return;
    case LaunchMode::Normal:
    case LaunchMode::QuickLoad:
        break;
    }
    RunNormalStart(dialogs, stop);
}

} // namespace bs::core
