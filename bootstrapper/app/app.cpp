/*
 * Wires the program together and runs it. Run registers the services, creates the view model and
 * the workflow, shows the main window and then stays in Qt's event loop until shutdown. The
 * workflow does not start by itself: the view model gets a callback for that. After the loop, the
 * dispatcher is closed before the workflow is stopped, because a worker still waiting for the GUI
 * thread could otherwise never be joined.
 */
#include "app.hpp"

#include "appearance.hpp"
#include "common/errors.hpp"
#include "core/file_system_diag.hpp"
#include "core/metadata_handler.hpp"
#include "core/package_manager.hpp"
#include "data/pellmoor_utilities.hpp"
#include "platform/program_folder.hpp"
#include "qt_dialog_service.hpp"

namespace bs::app {
namespace {

// argv for `line`: one pointer per argument, then a null one.
std::vector<char*> ArgumentPointers(std::vector<std::string>& line) {
    // The pointers refer to the strings in `line`, which must outlive them and stay unchanged.
    std::vector<char*> pointers;
    for (std::string& argument : line) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

// QApplication keeps using argc and argv for as long as it exists, so the strings, the pointers
// and the count are members rather than locals. An empty argument list falls back to a fixed
// program name, as Qt expects at least one argument.
App::App(std::vector<std::string> args)
    : args_(std::move(args)),
      manifestKey_(data::PellmoorUtilities::PrefetchManifestKey(ManifestPath())),
      qtLine_(QtCommandLine(args_.empty() ? std::string("bootstrapper") : args_.front())),
      qtArgv_(ArgumentPointers(qtLine_)),
      qtArgc_(static_cast<int>(qtLine_.size())),
      qt_(qtArgc_, qtArgv_.data()) {
    ApplyAppearance();
}

App::~App() {
    // Covers the case where Run was left early, for example by an exception; the pointer is null
    // if the workflow was never created.
    if (workflow_) workflow_->Stop();
}

std::filesystem::path App::ManifestPath() {
    return ProgramFolder() / "GameConfig.pmcf";
}

int App::Run() {
    OnInitializationCompleted();
    const int exitCode = QApplication::exec();
    // The event loop has ended (shutdown request or closed window): workers waiting for the UI
    // thread are released, then the workflow is stopped and joined.
    dispatcher_.Close();
    workflow_->Stop();
    return exitCode;
}

void App::OnInitializationCompleted() {
    core::ServiceCollection collection;
    // The handler is registered as a ready object, built with the key obtained in the constructor;
    // the other services are registered as factories.
    collection.AddSingleton<core::IMetadataHandler>(
        std::shared_ptr<core::IMetadataHandler>(std::make_shared<core::MetadataHandler>(manifestKey_)));
    collection.AddSingleton<core::IFileSystemDiag>(&App::CreateFileSystemDiag);
    collection.AddSingleton<core::IPackageManager>(
        [](core::ServiceProvider& provider) { return CreatePackageManager(&provider); });
    collection.AddSingleton<core::IDialogService>(
        [this](core::ServiceProvider& provider) { return CreateDialogService(provider); });
    services_ = collection.Build();

    viewModel_ = std::make_unique<core::MainWindowViewModel>(*this, images_);
    workflow_ = std::make_unique<core::BootWorkflow>(*viewModel_);
    // Set before the window is shown, so a start requested on showing finds the callback in place.
    viewModel_->StartWorkflow = [this] { workflow_->Start(); };
    std::shared_ptr<core::IDialogService> dialogs = viewModel_->GetService<core::IDialogService>();
    dialogs->ShowMainWindow(*viewModel_);
}

// Only asks the event loop to end; exec() then returns this code to Run, which does the actual
// stopping.
void App::ShutdownLifetime(int exitCode) {
    QCoreApplication::exit(exitCode);
}

std::filesystem::path App::ProgramFolder() {
    const std::string folder = platform::ProgramFolder();
    // Going through u8string makes the path read the bytes as UTF-8 on every platform, whatever
    // the locale.
    return std::filesystem::path(std::u8string(folder.begin(), folder.end()));
}

std::shared_ptr<core::IFileSystemDiag> App::CreateFileSystemDiag(core::ServiceProvider&) {
    return std::make_shared<core::WindowsFileSystemDiag>();
}

std::shared_ptr<core::IPackageManager> App::CreatePackageManager(core::ServiceProvider* provider) {
    if (!provider)
        throw ArgumentError("provider");
    // A missing handler is accepted and passed on as null, but one of another type is refused
    // here, before a package manager is made with it.
    std::shared_ptr<core::IMetadataHandler> handler = provider->GetService<core::IMetadataHandler>();
    if (handler && !std::dynamic_pointer_cast<core::MetadataHandler>(handler))
        throw InvalidOperationError("The registered metadata handler is not a MetadataHandler.");
    return std::make_shared<core::PackageManager>(std::move(handler));
}

std::shared_ptr<core::IDialogService> App::CreateDialogService(core::ServiceProvider&) {
    return std::make_shared<QtDialogService>(viewLocator_);
}

} // namespace bs::app
