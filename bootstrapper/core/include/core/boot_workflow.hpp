#pragma once
// The boot workflow: manifest, single-instance rule, the launch modes, the cache preparation, the
// program-file check and the game's launch and exit, for one view model. It shows what it does
// through the view model's display properties and boxes, and ends the run through its shutdown
// request.
//
// Ownership and threads: the application owns one workflow, which owns the thread it runs on (a
// std::jthread), the game's process object and every worker it starts. Stop() (and the
// destructor) requests stop and joins: the stop reaches the package manager, the unpacking and the
// file checks, which end promptly with bs::CancelledError; the run then ends quietly, without a
// box, leaving a permanent cache that the next start repairs. A stop while the game runs only stops
// watching it.
#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include "core/dialog_service.hpp"
#include "core/file_verification.hpp"
#include "core/package_manager.hpp"
#include "platform/process.hpp"

namespace bs::core {

class MainWindowViewModel;

class BootWorkflow final {
public:
    // `viewModel` must outlive the workflow.
    explicit BootWorkflow(MainWindowViewModel& viewModel);
    ~BootWorkflow();  // Stop()
    BootWorkflow(const BootWorkflow&) = delete;
    BootWorkflow& operator=(const BootWorkflow&) = delete;

    // Starts Run on the workflow's own thread and returns at once. Once per workflow; UI thread.
    void Start();
    // Requests stop and waits for the workflow's thread and the game watcher to end. Any thread
    // but the workflow's own and the game's exit notification; a second call does nothing more.
    void Stop();

    // The workflow, run to its end on the calling thread (never the UI thread, whose dispatcher
    // shows the boxes), in the view model's LaunchMode. Every path ends in a shutdown request
    // except a successful launch, whose game exit makes it, and a stop. Never throws.
    void Run(std::stop_token stop = {});

    // Cache preparation (worker threads). The status the package manager reported at the start
    // of the last BuildCache, before anything was installed or updated.
    PackageStatus CurrentPackageStatus = PackageStatus::UpToDate;
    // Installs or updates the packages after the drive check; a missing drive or too little space
    // is shown and requests the shutdown instead. Throws the first error of its steps.
    void BuildCache(std::stop_token stop = {});
    // BuildCache, then the cache check and a rebuild when it fails. Never throws: an error becomes
    // one "CachePrep error: " line on the standard output (a stop, none).
    void CachePrep(bool cacheCheckEnabled, const std::string& cacheFolder, std::stop_token stop = {}) noexcept;
    // Deletes the cache, installs every base package again and writes the list. Throws.
    void RebuildCache(std::stop_token stop = {});

    // The two file checks. They run the shared verification (file_verification.hpp), or
    // GameFileCheck and CacheIntegrityCheck when set (tests set them to control results and
    // timing). Throw the check's error.
    FileStatus CheckGameFiles(const data::ListRef<data::FileEntry>& binFileList, std::stop_token stop = {});
    FileStatus CheckCacheIntegrity(const std::string& cacheFolder, std::stop_token stop = {});
    std::function<FileStatus(const data::ListRef<data::FileEntry>&)> GameFileCheck;
    std::function<FileStatus(const std::string&)> CacheIntegrityCheck;

    // Starts the game with its command line and hides the window, or shows the missing-executable
    // box and requests the shutdown. Worker thread; throws when the process cannot be started.
    void LaunchGame(bool quickLoad, IDialogService& dialogs);
    // The game's exit (on the process's watcher thread): deletes a temporary cache, then requests
    // the shutdown. A failed deletion is written out and shown, and the run still ends. Only a run
    // that holds the instance lock starts the game, so no other instance reads that cache.
    void OnGameExited();
    // The newest save slot of the game, or -1.
    int FindLatestSaveSlot();
    // The game's start information and process; written before the start, owned by the workflow.
    platform::ProcessStartInfo GameStartInfo;
    std::unique_ptr<platform::Process> GameProcess;

    // True once a step has requested the shutdown; the workflow then stops, so that no further box
    // is shown and the game is never started while the program is ending.
    bool IsShutdownRequested() const noexcept { return shutdownRequested_; }

private:
    void RunWorkflow(IDialogService& dialogs, const std::stop_token& stop);
    void RunNormalStart(IDialogService& dialogs, const std::stop_token& stop);
    // Ends a run that will not start the game: discards the temporary cache this run made, then
    // the shutdown.
    void RequestShutdown();
    // Whether the manifest asks for a temporary cache (false before the package manager is set).
    bool UsesTemporaryCache() const;
    // A temporary cache that this run made serves this run alone: removed when the run ends
    // without the game. Nothing else is removed: not before the instance lock is taken (another
    // instance may be reading the cache), nor a cache folder the run found when it took the lock
    // (a packaged application's cache folder is one for every run). A failure is written to the
    // console; never throws.
    void DiscardTemporaryCache() noexcept;

    MainWindowViewModel& vm_;
    std::atomic<bool> shutdownRequested_{false};
    // Set once, when the run has taken the instance lock, the cache is temporary and its folder
    // did not exist yet: whatever lies there later is this run's own making.
    std::atomic<bool> ownsTemporaryCache_{false};
    std::jthread thread_;  // last: joined before anything above goes
};

} // namespace bs::core
