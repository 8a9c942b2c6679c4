#pragma once
// The application: the Qt application object, the branding font, the service container with its
// four singletons, the view locator, and the one view model with its window.
#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "core/app_host.hpp"
#include "core/boot_workflow.hpp"
#include "core/file_system_diag.hpp"
#include "core/main_window_view_model.hpp"
#include "core/service_provider.hpp"
#include "data/metadata_key_prefetch.hpp"
#include "qt_image_loader.hpp"
#include "qt_ui_dispatcher.hpp"
#include "view_finder.hpp"

namespace bs::app {

// Made once, on the main thread, which becomes the UI thread. `args` are the process's arguments
// as given, the program's path first. Qt never sees them: it is given the program's name alone
// (with this build's platform options, QtCommandLine), so no argument can change the toolkit (its
// environment variables still apply).
class App final : public core::IAppHost {
public:
    explicit App(std::vector<std::string> args);
    ~App() override;

    // Builds the services, creates the view model, shows its window and runs the event loop until
    // a shutdown is requested or the window is closed; then stops the boot workflow and waits for
    // it. Returns the exit code of the shutdown request (0 also for a closed window). Throws
    // "Service missing" when the dialog service cannot be had (no window is shown then).
    int Run();

    core::ServiceProvider* Services() override { return services_.get(); }
    core::IUiDispatcher& Dispatcher() override { return dispatcher_; }
    void ShutdownLifetime(int exitCode) override;
    std::vector<std::string> CommandLineArgs() override { return args_; }
    std::filesystem::path ProgramFolder() override;

    // The service factories run at the first request of their service.
    static std::shared_ptr<core::IFileSystemDiag> CreateFileSystemDiag(core::ServiceProvider& provider);
    // Throws bs::ArgumentError "provider" without a provider, bs::InvalidOperationError when the
    // registered metadata handler is not a MetadataHandler.
    static std::shared_ptr<core::IPackageManager> CreatePackageManager(core::ServiceProvider* provider);
    std::shared_ptr<core::IDialogService> CreateDialogService(core::ServiceProvider& provider);

    // Registers the four services, builds the provider, creates the view model with its boot
    // workflow (started when the window has loaded) and shows its window through the dialog
    // service. Run() calls it once before the event loop starts.
    void OnInitializationCompleted();

    core::MainWindowViewModel* ViewModel() const { return viewModel_.get(); }
    core::BootWorkflow* Workflow() const { return workflow_.get(); }

private:
    // The manifest the boot workflow reads: "GameConfig.pmcf" in the program folder.
    std::filesystem::path ManifestPath();

    std::vector<std::string> args_;
    // The manifest's key derivation starts first, so that Qt's start-up, the font, the pictures
    // and the window are made while it runs.
    std::shared_ptr<data::MetadataKeyPrefetch> manifestKey_;
    // The neutral command line Qt is given; declared before qt_, which keeps pointers into it.
    std::vector<std::string> qtLine_;
    std::vector<char*> qtArgv_;
    int qtArgc_;
    QApplication qt_;
    QtUiDispatcher dispatcher_;
    QtImageLoader images_;
    ViewFinder viewLocator_;
    // Declared before the provider so that the windows the provider's dialog service owns are
    // destroyed while their view model still exists.
    std::unique_ptr<core::MainWindowViewModel> viewModel_;
    std::unique_ptr<core::ServiceProvider> services_;
    // Last: stopped and joined before the services and the view model it uses go.
    std::unique_ptr<core::BootWorkflow> workflow_;
};

} // namespace bs::app
