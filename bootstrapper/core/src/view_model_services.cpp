#include "core/app_resources.hpp"
#include "core/main_window_view_model.hpp"
#include "core/package_manager.hpp"

namespace bs::core {

void MainWindowViewModel::ErrorBox(const std::string& text, IDialogService* dialogs) {
    std::shared_ptr<IDialogService> looked_up;
    if (!dialogs) {
        looked_up = GetService<IDialogService>();
        dialogs = looked_up.get();
    }
    host_.Dispatcher().Invoke([dialogs, &text] {
        dialogs->ShowMessageBox(AppResources::ErrorTitleString(), text, MessageBoxIcon::Error);
    });
}

// The package manager's install folder is derived by the same rule (the packaged application's local
// cache folder, else the metadata handler's cache path) and fixed for the run.
std::string MainWindowViewModel::RunCacheFolder() const {
    if (!PackageManager)
        throw InvalidOperationError("Service missing");
    return PackageManager->InstallFolder();
}

void MainWindowViewModel::Shutdown() {
    InstanceMutex.reset();
    IAppHost* host = &host_;
    host_.Dispatcher().Post([host] { host->ShutdownLifetime(0); });
}

} // namespace bs::core
