#pragma once
// Fakes for running the view model's workflow without a display: a dialog service that records
// the boxes and services whose answers and failures each test sets, beside the shared host (whose
// dispatcher runs every action at once on the calling thread) and picture decoder. Every fake
// appends what happens to one shared, locked event log, so tests can check the order of events
// across threads.
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/boot_workflow.hpp"
#include "core/dialog_service.hpp"
#include "core/file_system_diag.hpp"
#include "core/main_window_view_model.hpp"
#include "core/metadata_handler.hpp"
#include "core/package_manager.hpp"
#include "core/service_provider.hpp"
#include "scratch_environment.hpp"
#include "ui_fakes.hpp"

namespace bs::core::testing {

class EventLog {
public:
    void Add(const std::string& event) {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
        changed_.notify_all();
    }
    std::vector<std::string> Events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    bool Contains(const std::string& event) const;
    // Index of the first event equal to `event`, or -1.
    int IndexOf(const std::string& event) const;
    // Waits (up to a minute, as a guard against a hang) until `event` has been logged.
    bool WaitFor(const std::string& event);

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
};

class FakeDialogs final : public IDialogService {
public:
    explicit FakeDialogs(EventLog& log) : log_(log) {}
    void ShowMainWindow(MainWindowViewModel&) override {}
    void ShowMessageBox(const std::string& title, const std::string& text, MessageBoxIcon icon) override;
    std::function<void()> onBox;  // runs inside each box, e.g. to throw

private:
    EventLog& log_;
};

class FakeMetadata final : public IMetadataHandler {
public:
    explicit FakeMetadata(EventLog& log);
    ManifestLoad LoadManifest(const std::string& path) override;
    bool IsCacheCheckEnabled() const override { return cacheCheck; }
    std::array<std::string, 2> GetPackageKeys() const override { return {"", ""}; }
    std::string GetGameExecutablePath() const override { return gameExecutable; }
    std::string GetCacheRoot() const override { return cacheRoot; }
    std::string GetCachePath() const override { return cachePath; }
    std::string GetSaveFolder() const override { return saveFolder; }
    std::array<std::string, 2> GetSaveFileNameParts() const override { return {"file", "rpgsave"}; }
    std::string GetBrowserUserDataRoot() const override { return saveFolder; }
    std::shared_ptr<data::QuenmarkManifest> Manifest() const override { return manifest; }

    std::shared_ptr<data::QuenmarkManifest> manifest = std::make_shared<data::QuenmarkManifest>();
    ManifestLoad loadResult = ManifestLoad::Loaded;
    std::function<void()> onLoad;  // runs inside LoadManifest, e.g. to throw
    bool cacheCheck = true;
    std::string gameExecutable, cacheRoot, cachePath, saveFolder;

private:
    EventLog& log_;
};

class FakePackages final : public IPackageManager {
public:
    explicit FakePackages(EventLog& log) : log_(log) {}
    PackageStatus CheckPackageStatus() override;
    void DeleteCache() override { Step("DeleteCache"); }
    void ResetInstalledPackageList() override { Step("ResetInstalledPackageList"); }
    void InstallPackages(std::stop_token stop) override { Step("InstallPackages", stop); }
    void UpdateFromPackages(std::stop_token stop) override { Step("UpdateFromPackages", stop); }
    void WriteInstalledPackageList() override { Step("WriteInstalledPackageList"); }
    void LoadInstalledPackageManifest() override { Step("LoadInstalledPackageManifest"); }
    const std::string& InstallFolder() const override { return installFolder; }
    std::shared_ptr<data::VersionList> InstalledPackages() const override { return nullptr; }

    PackageStatus status = PackageStatus::UpToDate;
    std::string installFolder;
    // Runs at the start of the named step, e.g. to throw or to wait.
    std::function<void(const std::string& step)> onStep;
    // The stop token of the step running (none for the steps that take none).
    std::stop_token stepStop;

private:
    void Step(const std::string& name, std::stop_token stop = {});
    EventLog& log_;
};

class FakeDrives final : public IFileSystemDiag {
public:
    explicit FakeDrives(EventLog& log) : log_(log) {}
    DriveCheckResult CheckDrive(const std::string& folder, std::int64_t requiredMB) override {
        log_.Add("CheckDrive " + folder + " " + std::to_string(requiredMB));
        return code;
    }
    DriveCheckResult code = DriveCheckResult::Ok;

private:
    EventLog& log_;
};

// A view model over the fakes, in a scratch environment whose program folder holds a manifest file,
// and the display notifications logged as "<Property>=<value>".
class WorkflowFixture {
public:
    WorkflowFixture();
    ~WorkflowFixture();

    // Registers the services (each may be left out to test a missing one) and builds the provider.
    void Register(bool dialogs = true, bool metadata = true, bool packages = true, bool drives = true);
    // Makes a view model, attaches the notification log and runs the workflow on this thread.
    MainWindowViewModel& Run(LaunchMode launchMode);
    MainWindowViewModel& ViewModel();
    // The workflow of the view model (made with it).
    BootWorkflow& Workflow();

    bs::test::ScratchEnvironment scratch;  // first made, last removed
    const std::filesystem::path root = scratch.Root();
    EventLog log;
    bs::test::FakeHost host;  // its shutdown requests are logged as "shutdown <code>"
    bs::test::FakeImageLoader images;
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>(log);
    std::shared_ptr<FakeMetadata> metadata = std::make_shared<FakeMetadata>(log);
    std::shared_ptr<FakePackages> packages = std::make_shared<FakePackages>(log);
    std::shared_ptr<FakeDrives> drives = std::make_shared<FakeDrives>(log);

    // The boxes shown, as "box:<text>", in order.
    std::vector<std::string> Boxes() const;
    int Count(const std::string& event) const;

private:
    std::unique_ptr<MainWindowViewModel> vm_;
    std::unique_ptr<BootWorkflow> workflow_;
};

// Shorthands of the workflow tests: the event a shown box leaves, and the events of a log without
// the "... done" markers of the fakes, for compact order checks.
using Events = std::vector<std::string>;
inline std::string Box(const std::string& text) { return "box:" + text; }
inline Events Steps(const EventLog& log) {
    Events out;
    for (const auto& e : log.Events())
        if (e.size() < 5 || e.compare(e.size() - 5, 5, " done") != 0) out.push_back(e);
    return out;
}

} // namespace bs::core::testing
