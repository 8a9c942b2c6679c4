// Cache preparation: build or update the cache after the drive check, check it against its
// catalog, rebuild it when damaged.
#include "core/main_window_view_model.hpp"

#include <string>

#include "core/app_resources.hpp"
#include "core/file_system_diag.hpp"
#include "core/file_verification.hpp"
#include "core/metadata_handler.hpp"
#include "core/utilities_paths.hpp"
#include "platform/drive.hpp"
#include "workflow_console.hpp"

namespace bs::core {

void MainWindowViewModel::BuildCache() {
    CurrentPackageStatus = PackageManager->CheckPackageStatus();
    if (CurrentPackageStatus == PackageStatus::UpToDate) return;

    const auto dialogs = GetService<IDialogService>();
    const auto drives = GetService<IFileSystemDiag>();
    const std::int64_t requiredMB = MetadataHandler->Manifest()->RequiredSpaceMB;
    const std::string cacheRoot = MetadataHandler->GetCacheRoot();
    const auto driveName = [&] {
        return platform::DriveNameForMessages(cacheRoot, MetadataHandler->GetCachePath());
    };
    switch (drives->CheckDrive(cacheRoot, requiredMB)) {
    case DriveMissing:
        ErrorBox(FormatResource(AppResources::DriveNotFound(), {driveName()}), dialogs.get());
        RequestShutdown();
        return;
    case DriveNoFullControl:
        ErrorBox(FormatResource(AppResources::AccessDeniedErrorString(), {cacheRoot}), dialogs.get());
        break;
    case DriveNotEnoughSpace:
        ErrorBox(FormatResource(AppResources::NotEnoughSpaceErrorString(),
                               {std::to_string(requiredMB), driveName()}),
                 dialogs.get());
        RequestShutdown();
        return;
    default:
        break;
    }

    if (CurrentPackageStatus == PackageStatus::InstallRequired)
        PackageManager->InstallPackages();
    else
        PackageManager->UpdateFromPackages();
    PackageManager->WriteInstalledPackageList();
}

void MainWindowViewModel::CachePrep(bool cacheCheckEnabled, const std::string& cacheFolder) noexcept {
    try {
        BuildCache();
        if (cacheCheckEnabled && CurrentPackageStatus == PackageStatus::UpToDate &&
            CheckCacheIntegrity(cacheFolder) > 0)
            RebuildCache();
    } catch (...) {
        WriteConsoleLine("CachePrep error: " + CurrentErrorText());
    }
}

void MainWindowViewModel::RebuildCache() {
    PackageManager->DeleteCache();
    PackageManager->ResetInstalledPackageList();
    PackageManager->InstallPackages();
    PackageManager->WriteInstalledPackageList();
}

std::int32_t MainWindowViewModel::CheckGameFiles(const data::ListRef<data::FileEntry>& binFileList) {
    return GameFileCheck ? GameFileCheck(binFileList) : core::CheckGameFiles(binFileList);
}

std::int32_t MainWindowViewModel::CheckCacheIntegrity(const std::string& cacheFolder) {
    return CacheIntegrityCheck ? CacheIntegrityCheck(cacheFolder) : core::CheckCacheIntegrity(cacheFolder);
}

} // namespace bs::core
