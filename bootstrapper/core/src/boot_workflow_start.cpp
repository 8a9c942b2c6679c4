// The normal and quick-load start: the program-file check and the cache preparation at the same
// time, then the launch or the box of the check's result.
#include "core/main_window_view_model.hpp"

#include <exception>
#include <future>

#include "core/app_resources.hpp"
#include "core/metadata_handler.hpp"

namespace bs::core {

void MainWindowViewModel::RunNormalStart(IDialogService& dialogs) {
    const auto binFiles = MetadataHandler->Manifest()->BinFileList;
    const bool cacheCheck = MetadataHandler->IsCacheCheckEnabled();
    const std::string cacheFolder = RunCacheFolder();

    std::future<std::int32_t> fileCheck =
        std::async(std::launch::async, [this, binFiles] { return CheckGameFiles(binFiles); });
    std::future<void> preparation =
        std::async(std::launch::async, [this, cacheCheck, cacheFolder] { CachePrep(cacheCheck, cacheFolder); });
    preparation.wait();
    fileCheck.wait();
    const std::int32_t result = fileCheck.get();  // the check's error, once both have completed

    if (IsShutdownRequested()) return;
    switch (result) {
    case 0:
        LaunchGame(LaunchMode == 4, dialogs);
        return;
    case 1:
    case 2:
        ErrorBox(result == 1 ? AppResources::MissingFileString() : AppResources::CorruptFileString(), &dialogs);
        PackageManager->DeleteCache();
        RequestShutdown();
        return;
    default:
        RequestShutdown();
    }
}

} // namespace bs::core
