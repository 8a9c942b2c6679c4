// The boot workflow: launch mode, layout, manifest, single-instance rule and the launch modes.
#include "core/main_window_view_model.hpp"

#include <filesystem>
#include <thread>

#include "common/text.hpp"
#include "core/app_resources.hpp"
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

} // namespace

std::int32_t MainWindowViewModel::LaunchModeFromArgs(const std::vector<std::string>& args) {
    std::int32_t mode = 0;
    for (const std::string& arg : args) {
        if (arg == "--qload") mode = 4;
        else if (arg == "--rebuild") mode = 3;
        else if (arg == "--prebuild") mode = 2;
        else if (arg == "--cleanup") mode = 1;
        else mode = 0;
    }
    return mode;
}

void MainWindowViewModel::OnLoaded() {
    LaunchMode = LaunchModeFromArgs(host_.CommandLineArgs());
    if (SplashImage()) {
        SetWindowDecoration(WindowDecorations::None);
        SetTransparencyLevels(std::make_shared<const std::vector<WindowTransparencyLevel>>(
            std::vector{WindowTransparencyLevel::None}));
    } else {
        SetShowSplashImage(false);
        SetStackVAlignment(VerticalAlignment::Center);
    }
    // A background thread, as the thread pool's are: nothing waits for it, and the run ends
    // through the shutdown request it makes.
    std::thread([this] { StartTask(); }).detach();
}

void MainWindowViewModel::RequestShutdown() {
    DiscardTemporaryCache();
    shutdownRequested_ = true;
    Shutdown();
}

void MainWindowViewModel::DiscardTemporaryCache() noexcept {
    try {
        if (UsesTemporaryCache()) platform::RemoveTree(RunCacheFolder());
    } catch (...) {
        WriteConsoleLine(CurrentErrorText());
    }
}

void MainWindowViewModel::StartTask() {
    std::shared_ptr<IDialogService> dialogs;
    try {
        dialogs = GetService<IDialogService>();
    } catch (...) {
        // Without a dialog service nothing can be shown: the error goes to the console and the
        // run ends, rather than leaving the window open for good.
        WriteConsoleLine(CurrentErrorText());
        RequestShutdown();
        return;
    }
    SetMessageString(AppResources::LoadDataString());
    SetIsStatusIndeterminate(true);
    try {
        RunWorkflow(*dialogs);
    } catch (const std::exception& error) {
        WriteConsoleLine(ErrorText(error));
        try {
            ErrorBox(error.what(), dialogs.get());
        } catch (...) {
            WriteConsoleLine(CurrentErrorText());
        }
        RequestShutdown();
    } catch (...) {
        WriteConsoleLine(CurrentErrorText());
        RequestShutdown();
    }
}

void MainWindowViewModel::RunWorkflow(IDialogService& dialogs) {
    const std::string manifestPath = JoinPath({Utf8FromPath(host_.ProgramFolder()), "GameConfig.pmcf"});
    if (!IsFile(manifestPath)) {
        ErrorBox(AppResources::ManifestMissingString(), &dialogs);
        RequestShutdown();
        return;
    }
    MetadataHandler = GetService<IMetadataHandler>();
    const int loaded = MetadataHandler->LoadManifest(manifestPath);

    SetMessageString(AppResources::InitString());
    const auto manifest = MetadataHandler->Manifest();
    if (!manifest->BootInfo) throw InvalidDataError("The manifest has no boot settings.");
    const std::string gameName = manifest->BootInfo->GameName.value_or(std::string());
    if (!IsBlank(gameName)) SetWindowTitle(gameName);
    if (loaded == 1) {
        ErrorBox(AppResources::ManifestVersionMismatchString(), &dialogs);
        RequestShutdown();
        return;
    }

    PackageManager = GetService<IPackageManager>();
    bool createdNew = false;
    InstanceMutex = std::make_shared<platform::NamedMutex>(platform::NamedMutex::Create(gameName, createdNew));
    if (!createdNew) {
        ErrorBox(AppResources::AppAlreadyRunning(), &dialogs);
        RequestShutdown();
        return;
    }

    switch (LaunchMode) {
    case 1:
        PackageManager->DeleteCache();
        RequestShutdown();
        return;
    case 2:
        SetMessageString(AppResources::CheckUpdatesString());
        BuildCache();
        if (IsShutdownRequested()) return;
        if (CurrentPackageStatus == PackageStatus::UpToDate && MetadataHandler->IsCacheCheckEnabled() &&
            CheckCacheIntegrity(RunCacheFolder()) >= 1) {
            SetMessageString(AppResources::RebuildCacheString());
            RebuildCache();
        }
        RequestShutdown();
        return;
    case 3:
        SetMessageString(AppResources::RebuildCacheString());
        RebuildCache();
        RequestShutdown();
        return;
    default:
        RunNormalStart(dialogs);
    }
}

} // namespace bs::core
