// The services the workflow steps share: service lookup, the error box on the UI thread while the
// worker waits, the run's cache folder and the shutdown request.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "core/main_window_view_model.hpp"
#include "core/package_manager.hpp"
#include "platform/named_mutex.hpp"
#include "scratch_environment.hpp"
#include "ui_fakes.hpp"

namespace bs::core {
namespace {

// A UI thread of its own: runs posted actions in order until destroyed.
class UiThread final : public IUiDispatcher {
public:
    UiThread() : thread_([this] { Loop(); }) {}
    ~UiThread() override {
        // An empty function is the stop signal. It goes to the back of the queue, so actions
        // posted earlier still run before the thread ends and can be joined.
        Post({});
        thread_.join();
    }
    void Post(std::function<void()> action) override {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(action));
        wake_.notify_one();
    }
    void Invoke(std::function<void()> action) override {
        // Called on the UI thread itself, queueing would block forever: the thread would wait for
        // an action that only it can run.
        if (std::this_thread::get_id() == Id()) {
            action();
            return;
        }
        std::promise<void> done;
        // The action runs on the UI thread, while the caller needs its outcome. The promise
        // carries back completion or the exception; an exception leaving Loop would end the
        // process instead.
        Post([&] {
            try {
                action();
                done.set_value();
            } catch (...) {
                done.set_exception(std::current_exception());
            }
        });
        // Blocks until the action has run and rethrows here whatever it threw.
        done.get_future().get();
    }
    std::thread::id Id() const { return thread_.get_id(); }

private:
    void Loop() {
        for (;;) {
            std::function<void()> action;
            {
                std::unique_lock lock(mutex_);
                // The condition covers both spurious wake-ups and an action posted before the
                // thread began to wait, whose notification would otherwise be lost.
                wake_.wait(lock, [this] { return !queue_.empty(); });
                action = std::move(queue_.front());
                queue_.pop_front();
            }
            if (!action)
                return;
            // Runs after the inner block has released the lock. An action may therefore call Post,
            // which takes the same non-recursive mutex.
            action();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    // Declared last so that the mutex, condition and queue exist before the thread starts Loop,
    // which uses them at once.
    std::thread thread_;
};

// Posted actions wait until the test runs them.
class HeldQueue final : public IUiDispatcher {
public:
    void Post(std::function<void()> action) override { pending.push_back(std::move(action)); }
    void Invoke(std::function<void()> action) override { action(); }
    void RunPending() {
        // The list is moved out first, so an action that posts another does not change the vector
        // being walked. The new action waits for the next RunPending.
        auto run = std::move(pending);
        pending.clear();
        for (auto& action : run)
            action();
    }
    std::vector<std::function<void()>> pending;
};

using bs::test::FakeHost;

struct Box {
    std::thread::id thread;
    std::string title, text;
    MessageBoxIcon icon;
};

// Records each box; when `hold` is set, a box stays open until the test closes it.
class Dialogs final : public IDialogService {
public:
    void ShowMainWindow(MainWindowViewModel&) override {}
    void ShowMessageBox(const std::string& title, const std::string& text, MessageBoxIcon icon) override {
        // Recorded before the possible wait, so the entry exists by the time the test learns that
        // the box is open. The list has no lock; tests read it after the calling worker has been
        // joined.
        boxes.push_back({std::this_thread::get_id(), title, text, icon});
        if (hold) {
            // A promise can be fulfilled only once, so with `hold` set one Dialogs object can show
            // a single box.
            opened.set_value();
            closed.get_future().wait();
        }
    }
    std::vector<Box> boxes;
    bool hold = false;
    std::promise<void> opened, closed;
};

// Only the install folder matters here; the other members do nothing or return fixed values.
// InstallFolder returns a reference, so the text has to be a member and not a temporary.
class Packages final : public IPackageManager {
public:
    PackageStatus CheckPackageStatus() override { return PackageStatus::UpToDate; }
    void DeleteCache() override {}
    void ResetInstalledPackageList() override {}
    void InstallPackages(std::stop_token) override {}
    void UpdateFromPackages(std::stop_token) override {}
    void WriteInstalledPackageList() override {}
    void LoadInstalledPackageManifest() override {}
    const std::string& InstallFolder() const override { return folder; }
    std::shared_ptr<data::VersionList> InstalledPackages() const override { return nullptr; }
    std::string folder = "/var/cache/demo";
};

std::unique_ptr<ServiceProvider> WithDialogs(std::shared_ptr<Dialogs> dialogs) {
    ServiceCollection services;
    services.AddSingleton<IDialogService>(std::shared_ptr<IDialogService>(std::move(dialogs)));
    return services.Build();
}

class ServicesOfViewModel : public bs::test::ScratchTest {
protected:
    // Sets the language before each test, because one test switches it to Greek and the titles
    // depend on it. Where the language is not available the test is skipped, not failed.
    void SetUp() override {
        if (!SetUiLanguage("en-GB")) GTEST_SKIP() << bs::test::kNoUiLanguage;
    }
    bs::test::FakeImageLoader images;
};

TEST_F(ServicesOfViewModel, LookupWithoutProviderOrServiceIsServiceMissing) {
    HeldQueue queue;
    FakeHost host(queue);
    MainWindowViewModel vm(host, images);
    // Round 0 uses the host as it was created, round 1 gives it a provider with nothing
    // registered. Both must fail with the same message, so callers need not tell the cases apart.
    for (int round = 0; round < 2; ++round) {
        EXPECT_THAT([&] { vm.GetService<IPackageManager>(); },
                    ::testing::ThrowsMessage<InvalidOperationError>("Service missing"))
            << "round " << round;
        host.services = ServiceCollection().Build();  // second round: a provider without it
    }
}

TEST_F(ServicesOfViewModel, ErrorBoxRunsOnTheUiThreadWhileTheWorkerWaits) {
    UiThread ui;
    FakeHost host(ui);
    auto dialogs = std::make_shared<Dialogs>();
    dialogs->hold = true;
    host.services = WithDialogs(dialogs);
    MainWindowViewModel vm(host, images);

    std::atomic<bool> returned = false;
    // ErrorBox blocks until the box is closed, so it needs a thread of its own. Called directly,
    // it would keep the test from reaching the line that closes the box.
    std::thread worker([&] {
        vm.ErrorBox("Some files are missing.");
        returned = true;
    });
    // Waits for the box itself instead of a fixed time, so the check on `returned` does not depend
    // on how threads are scheduled.
    dialogs->opened.get_future().wait();
    EXPECT_FALSE(returned.load());  // the box is open, so the worker is still inside ErrorBox
    dialogs->closed.set_value();
    worker.join();
    EXPECT_TRUE(returned.load());

    ASSERT_EQ(dialogs->boxes.size(), 1u);
    // The box must appear on the dispatcher's thread, although the call came from the worker.
    EXPECT_EQ(dialogs->boxes[0].thread, ui.Id());
    EXPECT_EQ(dialogs->boxes[0].title, "Ack! An error occured.");
    EXPECT_EQ(dialogs->boxes[0].text, "Some files are missing.");
    EXPECT_EQ(dialogs->boxes[0].icon, MessageBoxIcon::Error);
}

TEST_F(ServicesOfViewModel, ErrorBoxUsesTheGivenServiceAndTheCurrentLanguage) {
    UiThread ui;
    FakeHost host(ui);  // no provider: a lookup would fail
    MainWindowViewModel vm(host, images);
    Dialogs given;
    if (!SetUiLanguage("el-GR")) GTEST_SKIP() << bs::test::kNoUiLanguage;
    // Joined at once, so `given` can be read without a lock afterwards. The braces in the text
    // must come through literally, which shows that the message is not used as a format string.
    std::thread([&] { vm.ErrorBox("{0} stays as it is", &given); }).join();
    ASSERT_EQ(given.boxes.size(), 1u);
    EXPECT_EQ(given.boxes[0].title, "Αμάν! Συνέβη σφάλμα.");
    EXPECT_EQ(given.boxes[0].text, "{0} stays as it is");
    // Without a given service the lookup runs, and it fails because this host has no provider.
    EXPECT_THROW(vm.ErrorBox("no service"), InvalidOperationError);
}

// The exception crosses two threads: the dialog throws on the UI thread, Invoke carries it to the
// worker, and ErrorBox lets it through.
TEST_F(ServicesOfViewModel, ErrorBoxFailureReachesTheWorker) {
    UiThread ui;
    FakeHost host(ui);
    MainWindowViewModel vm(host, images);
    class Throwing final : public IDialogService {
    public:
        void ShowMainWindow(MainWindowViewModel&) override {}
        void ShowMessageBox(const std::string&, const std::string&, MessageBoxIcon) override {
            throw IoError("no display");
        }
    } throwing;
    // An exception that left the worker's function would end the process, so it is stored here and
    // rethrown on the test thread.
    std::exception_ptr error;
    std::thread([&] {
        try {
            vm.ErrorBox("text", &throwing);
        } catch (...) {
            error = std::current_exception();
        }
    }).join();
    ASSERT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error), IoError);
}

TEST_F(ServicesOfViewModel, ShutdownClosesTheMutexAndPostsExitCodeZero) {
    HeldQueue queue;
    FakeHost host(queue);
    MainWindowViewModel vm(host, images);
    bool createdNew = false;
    // The view model gets the only reference, so nothing in the test itself keeps the name in use
    // after Shutdown.
    vm.InstanceMutex = std::make_shared<platform::NamedMutex>(
        platform::NamedMutex::Create("bs-view-model-test-game", createdNew));
    // If the name were already taken, the later check that it is free again would prove nothing.
    ASSERT_TRUE(createdNew);

    vm.Shutdown();
    EXPECT_EQ(vm.InstanceMutex, nullptr);
    EXPECT_TRUE(host.exitCodes.empty());  // posted, not run: Shutdown returns at once
    bool again = false;
    platform::NamedMutex second = platform::NamedMutex::Create("bs-view-model-test-game", again);
    EXPECT_TRUE(again);  // the name is free once the mutex is closed

    vm.Shutdown();  // a second request finds the mutex closed and posts again
    ASSERT_EQ(queue.pending.size(), 2u);
    queue.RunPending();
    // Both requests arrive as exit code 0, and only once the held queue is run.
    EXPECT_EQ(host.exitCodes, (std::vector<int>{0, 0}));
}

// InstanceMutex was never set, so Shutdown has to cope with a null pointer and still request the
// exit.
TEST_F(ServicesOfViewModel, ShutdownBeforeTheMutexExistsStillPosts) {
    HeldQueue queue;
    FakeHost host(queue);
    MainWindowViewModel vm(host, images);
    vm.Shutdown();
    queue.RunPending();
    EXPECT_EQ(host.exitCodes, (std::vector<int>{0}));
}

TEST_F(ServicesOfViewModel, RunCacheFolderIsThePackageManagersInstallFolder) {
    HeldQueue queue;
    FakeHost host(queue);
    MainWindowViewModel vm(host, images);
    // Before a package manager is set there is no folder to report, so the call throws rather than
    // returning an empty path.
    EXPECT_THROW(vm.RunCacheFolder(), InvalidOperationError);
    auto packages = std::make_shared<Packages>();
    vm.PackageManager = packages;
    EXPECT_EQ(vm.RunCacheFolder(), "/var/cache/demo");
}

} // namespace
} // namespace bs::core
