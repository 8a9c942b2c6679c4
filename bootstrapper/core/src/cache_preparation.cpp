// Cache preparation: build or update the cache after the drive check, check it against its
// catalog, rebuild it when damaged.
#include <string>

#include "common/errors.hpp"
#include "core/app_resources.hpp"
#include "core/boot_workflow.hpp"
#include "core/file_system_diag.hpp"
#include "core/main_window_view_model.hpp"
#include "core/metadata_handler.hpp"
#include "platform/drive.hpp"
#include "workflow_console.hpp"

namespace bs::core {

// Installs or updates the cache when the package status asks for it. The status is not changed
// after that work, so the callers' integrity check, which wants UpToDate, covers a cache that was
// already current and skips one just built.
void BootWorkflow::BuildCache(std::stop_token stop) {
    auto& packages = *vm_.PackageManager;
    auto& metadata = *vm_.MetadataHandler;
    CurrentPackageStatus = packages.CheckPackageStatus();
    if (CurrentPackageStatus == PackageStatus::UpToDate) return;

    const auto dialogs = vm_.GetService<IDialogService>();
    const auto drives = vm_.GetService<IFileSystemDiag>();
    const std::int64_t requiredMB = metadata.Manifest()->RequiredSpaceMB;
    const std::string cacheRoot = metadata.GetCacheRoot();
    const auto driveName = [&] { return platform::DriveNameForMessages(cacheRoot, metadata.GetCachePath()); };
    switch (drives->CheckDrive(cacheRoot, requiredMB)) {
    case DriveCheckResult::Missing:
        vm_.ErrorBox(FormatResource(AppResources::DriveNotFound(), {driveName()}), dialogs.get());
        RequestShutdown();
        return;
    // Only a warning: the drive exists and has room, so the build is still tried.
    case DriveCheckResult::NoFullControl:
        vm_.ErrorBox(FormatResource(AppResources::AccessDeniedErrorString(), {cacheRoot}), dialogs.get());
        break;
    case DriveCheckResult::NotEnoughSpace:
        vm_.ErrorBox(FormatResource(AppResources::NotEnoughSpaceErrorString(),
                                    {std::to_string(requiredMB), driveName()}),
                     dialogs.get());
        RequestShutdown();
        return;
    case DriveCheckResult::Ok:
        break;
    }

    if (CurrentPackageStatus == PackageStatus::InstallRequired)
        packages.InstallPackages(stop);
    else
        packages.UpdateFromPackages(stop);
    // Written last, so an install or update that throws leaves the list unwritten.
    packages.WriteInstalledPackageList();
}

// Runs beside the program-file check in a normal start. Errors end here as a console line, so a
// failed preparation does not by itself prevent the launch; the file check's result decides that.
void BootWorkflow::CachePrep(bool cacheCheckEnabled, const std::string& cacheFolder, std::stop_token stop) noexcept {
    try {
        BuildCache(stop);
        // The order of the tests matters: the costly hashing of the cache starts only when
        // checking is enabled and nothing was built. After a drive failure the status is not
        // UpToDate, so no rebuild follows the shutdown request.
        if (cacheCheckEnabled && CurrentPackageStatus == PackageStatus::UpToDate &&
            CheckCacheIntegrity(cacheFolder, stop) != FileStatus::Intact)
            RebuildCache(stop);
    } catch (const CancelledError&) {
        // The program is closing; the next start finds what is unfinished and repairs it.
    } catch (...) {
        WriteConsoleLine("CachePrep error: " + CurrentErrorText());
    }
}

// Starts from nothing: the old files and the list of installed packages go first, then everything
// is installed and the new list is written. Unlike BuildCache, it does no drive check.
void BootWorkflow::RebuildCache(std::stop_token stop) {
    auto& packages = *vm_.PackageManager;
    packages.DeleteCache();
    packages.ResetInstalledPackageList();
    packages.InstallPackages(stop);
    packages.WriteInstalledPackageList();
}

FileStatus BootWorkflow::CheckGameFiles(const data::ListRef<data::FileEntry>& binFileList, std::stop_token stop) {
    // A check that has been set replaces the built-in one and receives no stop token.
    return GameFileCheck ? GameFileCheck(binFileList) : core::CheckGameFiles(binFileList, std::move(stop));
}

FileStatus BootWorkflow::CheckCacheIntegrity(const std::string& cacheFolder, std::stop_token stop) {
    return CacheIntegrityCheck ? CacheIntegrityCheck(cacheFolder) : core::CheckCacheIntegrity(cacheFolder, std::move(stop));
}

} // namespace bs::core
