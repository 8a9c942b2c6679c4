// The fakes of workflow_fakes.hpp and the fixture that runs the workflow over them.
#include "workflow_fakes.hpp"

#include "test_files.hpp"

#include <algorithm>
#include <chrono>

namespace bs::core::testing {

bool EventLog::Contains(const std::string& event) const { return IndexOf(event) >= 0; }

// Searches under the lock, so the index fits one state of the log. Events are only ever appended,
// so an index stays right after the lock is released.
int EventLog::IndexOf(const std::string& event) const {
    std::lock_guard lock(mutex_);
    const auto it = std::find(events_.begin(), events_.end(), event);
    return it == events_.end() ? -1 : static_cast<int>(it - events_.begin());
}

// The condition is tested before the first wait, so an event logged earlier returns true at once.
// The wait releases the lock, which lets Add run on another thread; false means the minute ran
// out.
bool EventLog::WaitFor(const std::string& event) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::minutes(1), [&] {
        return std::find(events_.begin(), events_.end(), event) != events_.end();
    });
}

// The title goes in before the hook and the text after it, so when onBox throws the log keeps the
// "title:" event but Boxes() does not list the box.
void FakeDialogs::ShowMessageBox(const std::string& title, const std::string& text, MessageBoxIcon icon) {
    log_.Add("title:" + title + (icon == MessageBoxIcon::Error ? " icon:error" : " icon:none"));
    if (onBox) onBox();
    log_.Add("box:" + text);
}

FakeMetadata::FakeMetadata(EventLog& log) : log_(log) {}

ManifestLoad FakeMetadata::LoadManifest(const std::string& path) {
    // Only the file name is logged, which keeps the changing scratch folder out of the expected
    // events.
    log_.Add("LoadManifest " + std::filesystem::path(path).filename().string());
    if (onLoad) onLoad();
    return loadResult;
}

PackageStatus FakePackages::CheckPackageStatus() {
    Step("CheckPackageStatus");
    return status;
}

void FakePackages::Step(const std::string& name, std::stop_token stop) {
    log_.Add(name);
    // Stored before the hook runs, so onStep can watch the token of its own step. If the hook
    // throws, the " done" event is left out.
    stepStop = stop;
    if (onStep) onStep(name);
    log_.Add(name + " done");
}

WorkflowFixture::WorkflowFixture() {
    host.programFolder = root / "program";
    host.args = {"/games/demo/bootstrapper"};
    host.onShutdown = [this](int exitCode) { log.Add("shutdown " + std::to_string(exitCode)); };
    bs::test::WriteBytes(root / "program" / "GameConfig.pmcf", "manifest");
    metadata->manifest->BootInfo->GameName = "bs-workflow-" + root.filename().string();
    metadata->cacheRoot = (root / "tmp").string();
    metadata->cachePath = (root / "tmp" / "cache").string();
    metadata->saveFolder = (root / "saves").string();
    packages->installFolder = metadata->cachePath;
}

WorkflowFixture::~WorkflowFixture() {
    // The workflow was made from the view model, so it goes first. Both go while the log and host
    // that they reach are still alive.
    workflow_.reset();
    vm_.reset();
}

void WorkflowFixture::Register(bool withDialogs, bool withMetadata, bool withPackages, bool withDrives) {
    ServiceCollection services;
    // The provider shares the fixture's own fakes, so a test can still change their answers after
    // registering.
    if (withMetadata) services.AddSingleton<IMetadataHandler>(std::shared_ptr<IMetadataHandler>(metadata));
    if (withDrives) services.AddSingleton<IFileSystemDiag>(std::shared_ptr<IFileSystemDiag>(drives));
    if (withPackages) services.AddSingleton<IPackageManager>(std::shared_ptr<IPackageManager>(packages));
    if (withDialogs) services.AddSingleton<IDialogService>(std::shared_ptr<IDialogService>(dialogs));
    host.services = services.Build();
}

MainWindowViewModel& WorkflowFixture::ViewModel() {
    if (!vm_) {
        vm_ = std::make_unique<MainWindowViewModel>(host, images);
        vm_->AddPropertyChanged([this](const ObservableObject&, const PropertyChangedEventArgs& e) {
            const std::string& name = e.PropertyName();
            std::string value;
            if (name == "MessageString") value = vm_->MessageString();
            else if (name == "WindowTitle") value = vm_->WindowTitle();
            else if (name == "IsStatusIndeterminate") value = vm_->IsStatusIndeterminate() ? "true" : "false";
            else if (name == "IsWindowVisible") value = vm_->IsWindowVisible() ? "true" : "false";
            // A property outside the four above is logged with an empty value, as "<Property>=".
            log.Add(name + "=" + value);
        });
    }
    return *vm_;
}

BootWorkflow& WorkflowFixture::Workflow() {
    if (!workflow_) workflow_ = std::make_unique<BootWorkflow>(ViewModel());
    return *workflow_;
}

MainWindowViewModel& WorkflowFixture::Run(LaunchMode launchMode) {
    // A test that leaves a service out calls Register itself first; otherwise the full set is
    // registered here.
    if (!host.services) Register();
    auto& vm = ViewModel();
    vm.LaunchMode = launchMode;
    Workflow().Run();
    return vm;
}

std::vector<std::string> WorkflowFixture::Boxes() const {
    std::vector<std::string> boxes;
    for (const auto& e : log.Events())
        if (e.rfind("box:", 0) == 0) boxes.push_back(e);
    return boxes;
}

int WorkflowFixture::Count(const std::string& event) const {
    // One copy is kept, because begin and end taken from two Events() calls would belong to
    // different vectors.
    const auto events = log.Events();
    return static_cast<int>(std::count(events.begin(), events.end(), event));
}

} // namespace bs::core::testing
