// The normal and quick-load start: the program-file check and the cache preparation at the same
// time, then the launch or the box of the check's result.
#include <exception>
#include <future>
#include <thread>

#include "core/app_resources.hpp"
#include "core/boot_workflow.hpp"
#include "core/main_window_view_model.hpp"
#include "core/metadata_handler.hpp"

namespace bs::core {

void BootWorkflow::RunNormalStart(IDialogService& dialogs, const std::stop_token& stop) {
    const auto binFiles = vm_.MetadataHandler->Manifest()->BinFileList;
    const bool cacheCheck = vm_.MetadataHandler->IsCacheCheckEnabled();
    const std::string cacheFolder = vm_.RunCacheFolder();

    // The file check on a thread of its own, the preparation on this one; both end before the
    // result is looked at.
    std::promise<FileStatus> checked;
    std::future<FileStatus> fileCheck = checked.get_future();
    std::jthread checker([&] {
        try {
            checked.set_value(CheckGameFiles(binFiles, stop));
        } catch (...) {
            checked.set_exception(std::current_exception());
        }
    });
    CachePrep(cacheCheck, cacheFolder, stop);
    checker.join();
    const FileStatus result = fileCheck.get();  // the check's error, once both have completed

    if (IsShutdownRequested() || stop.stop_requested()) return;
    switch (result) {
    case FileStatus::Intact:
        LaunchGame(vm_.LaunchMode == LaunchMode::QuickLoad, dialogs);
        return;
    case FileStatus::Missing:
    case FileStatus::Altered:
        vm_.ErrorBox(result == FileStatus::Missing ? AppResources::MissingFileString() : AppResources::CorruptFileString(),
                     &dialogs);
        vm_.PackageManager->DeleteCache();
        RequestShutdown();
        return;
    }
    RequestShutdown();
}

} // namespace bs::core
