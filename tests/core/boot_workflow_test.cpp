// The boot workflow, run headless over fakes: launch modes, every failure path with its box, the
// order of notifications, and the file check running beside the cache preparation.
#include "workflow_fakes.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/errors.hpp"
#include "core/app_resources.hpp"
#include "platform/named_mutex.hpp"

namespace bs::core::testing {
namespace {

// The last argument alone is compared, as a whole and with case. "--rebuild --qload" gives 4 and
// the reverse order 3, while "--qload x" gives 0 because x is last. An unknown text or an empty
// list means a normal start.
TEST(LaunchModeTest, TheLastArgumentDecidesExactlyAndWithCase) {
    // Modes are written as numbers so that the test pins the enum's values too; other tests cast
    // plain numbers to LaunchMode and rely on them.
    struct Case { Events args; std::int32_t mode; };
    const Case cases[] = {
        {{"/p/bootstrapper"}, 0},
        {{}, 0},
        {{"/p/bootstrapper", "--cleanup"}, 1},
        {{"/p/bootstrapper", "--prebuild"}, 2},
        {{"/p/bootstrapper", "--rebuild"}, 3},
        {{"/p/bootstrapper", "--qload"}, 4},
        {{"/p/bootstrapper", "--rebuild", "--qload"}, 4},
        {{"/p/bootstrapper", "--qload", "--rebuild"}, 3},
        {{"/p/bootstrapper", "--qload", "x"}, 0},
        {{"/p/bootstrapper", "--QLOAD"}, 0},
        {{"/p/bootstrapper", "--qload "}, 0},
        {{"/p/bootstrapper", " --qload"}, 0},
        {{"/p/bootstrapper", "--qload=3"}, 0},
        {{"--cleanup"}, 1},  // argument 0 counts too when it is the last
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(static_cast<std::int32_t>(LaunchModeFromArgs(c.args)), c.mode);
    }
}

TEST(BootWorkflowTest, OnLoadedSetsModeAndPlainLayoutAndRunsTheWorkflow) {
    WorkflowFixture f;
    f.Register();
    // Without the manifest the workflow ends quickly with a known box, which keeps this test about
    // what OnLoaded sets up.
    std::filesystem::remove(f.root / "program" / "GameConfig.pmcf");
    // Must be set before OnLoaded, which takes the launch mode from these arguments.
    f.host.args = {"/p/bootstrapper", "--prebuild"};
    auto& vm = f.ViewModel();
    // OnLoaded starts the workflow through this callback, so the shutdown entry awaited below also
    // proves that the callback was called.
    vm.StartWorkflow = [&] { f.Workflow().Start(); };
    vm.OnLoaded();
    EXPECT_EQ(vm.LaunchMode, LaunchMode::Prebuild);
    EXPECT_FALSE(vm.ShowSplashImage());
    EXPECT_EQ(vm.StackVAlignment(), VerticalAlignment::Center);
    EXPECT_EQ(vm.WindowDecoration(), WindowDecorations::Full);
    // Start returns while the workflow is still running on its own thread, so the boxes may be
    // read only after the shutdown entry has appeared.
    ASSERT_TRUE(f.log.WaitFor("shutdown 0"));
    EXPECT_EQ(f.Boxes(), Events{Box(AppResources::ManifestMissingString())});
}

TEST(BootWorkflowTest, OnLoadedWithSplashPictureChoosesTheBorderlessLayout) {
    WorkflowFixture f;
    f.Register();
    std::filesystem::remove(f.root / "program" / "GameConfig.pmcf");
    auto& vm = f.ViewModel();
    vm.SetSplashImage(std::make_shared<UiImage>());
    // Keeps the value from before loading, so that the comparison below shows a change made by
    // OnLoaded and not a default.
    const auto before = vm.TransparencyLevels();
    vm.StartWorkflow = [&] { f.Workflow().Start(); };
    vm.OnLoaded();
    EXPECT_EQ(vm.WindowDecoration(), WindowDecorations::None);
    ASSERT_NE(vm.TransparencyLevels(), before);
    EXPECT_EQ(*vm.TransparencyLevels(), std::vector{WindowTransparencyLevel::None});
    EXPECT_TRUE(vm.ShowSplashImage());
    EXPECT_EQ(vm.StackVAlignment(), VerticalAlignment::Bottom);
    // Nothing is read afterwards, but the run has to reach its end before the fixture it works on
    // goes out of scope.
    ASSERT_TRUE(f.log.WaitFor("shutdown 0"));
}

TEST(BootWorkflowTest, MissingManifestShowsItsBoxAndEndsWithoutMutexOrTitle) {
    WorkflowFixture f;
    std::filesystem::remove(f.root / "program" / "GameConfig.pmcf");
    auto& vm = f.Run(LaunchMode::Normal);
    // The list has no LoadManifest entry: the absent file is noticed before the metadata handler
    // is asked, which is also why MetadataHandler stays null below.
    EXPECT_EQ(Steps(f.log), (Events{"MessageString=" + AppResources::LoadDataString(), "IsStatusIndeterminate=true",
                                    "title:" + AppResources::ErrorTitleString() + " icon:error",
                                    Box(AppResources::ManifestMissingString()), "shutdown 0"}));
    EXPECT_EQ(vm.InstanceMutex, nullptr);
    EXPECT_EQ(vm.MetadataHandler, nullptr);
    EXPECT_EQ(vm.WindowTitle(), AppResources::AppTitleString());
}

TEST(BootWorkflowTest, VersionMismatchShowsTitleAndBoxBeforeThePackageManagerIsAsked) {
    WorkflowFixture f;
    f.metadata->loadResult = ManifestLoad::OtherVersion;
    // The title is set from the manifest even though its version does not fit, so the box appears
    // under the game's own name.
    f.metadata->manifest->BootInfo->GameName = "Demo Quest";
    auto& vm = f.Run(LaunchMode::Normal);
    EXPECT_EQ(Steps(f.log), (Events{"MessageString=" + AppResources::LoadDataString(), "IsStatusIndeterminate=true",
                                    "LoadManifest GameConfig.pmcf", "MessageString=" + AppResources::InitString(),
                                    "WindowTitle=Demo Quest",
                                    "title:" + AppResources::ErrorTitleString() + " icon:error",
                                    Box(AppResources::ManifestVersionMismatchString()), "shutdown 0"}));
    // Null here shows that the version is judged before the package manager is fetched and before
    // the instance lock is taken.
    EXPECT_EQ(vm.PackageManager, nullptr);
    EXPECT_EQ(vm.InstanceMutex, nullptr);
}

TEST(BootWorkflowTest, BlankGameNameKeepsTheDefaultTitle) {
    // The second name ends in a no-break space (U+00A0), so testing for ASCII blanks alone would
    // take it for a real title.
    for (const char* name : {"", " \t\u00a0"}) {
        WorkflowFixture f;
        f.metadata->manifest->BootInfo->GameName = std::string(name);
        f.packages->status = PackageStatus::UpToDate;
        f.Run(LaunchMode::Cleanup);
        EXPECT_EQ(f.ViewModel().WindowTitle(), AppResources::AppTitleString());
        // A blank name affects just the title; the cleanup itself still goes ahead.
        EXPECT_TRUE(f.log.Contains("DeleteCache"));
    }
}

TEST(BootWorkflowTest, SecondInstanceIsRefusedAndTouchesNothing) {
    for (std::int32_t mode : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(mode);
        WorkflowFixture f;
        bool createdNew = false;
        // Plays the first instance: it takes the lock under the name the workflow will use and
        // holds it for the whole run.
        auto first = platform::NamedMutex::Create(*f.metadata->manifest->BootInfo->GameName, createdNew);
        ASSERT_TRUE(createdNew);
        auto& vm = f.Run(static_cast<LaunchMode>(mode));
        EXPECT_EQ(f.Boxes(), Events{Box(AppResources::AppAlreadyRunning())});
        EXPECT_EQ(f.Count("shutdown 0"), 1);
        // Even cleanup and rebuild, which otherwise delete the cache, must stop before their first
        // step, because the running game may be using those files.
        for (const char* step : {"DeleteCache", "CheckPackageStatus", "InstallPackages"})
            EXPECT_FALSE(f.log.Contains(step)) << step;
        // The package manager has already been fetched when the run is refused, so the checks
        // above show that it was left unused, not that it was absent.
        EXPECT_NE(vm.PackageManager, nullptr);
        // The refused run must not release or take over the lock of the first instance.
        EXPECT_TRUE(first.IsHeld());
    }
}

// Probes the lock from inside a step and again after the run. A second Create under the same name
// reports createdNew as false while the workflow still holds it.
TEST(BootWorkflowTest, InstanceMutexIsHeldUntilTheShutdownClosesIt) {
    WorkflowFixture f;
    f.packages->onStep = [&](const std::string& step) {
        if (step != "DeleteCache") return;
        // Starts as true, the failing answer, so the test passes only if Create really reports an
        // existing lock. The probe after the run starts from false for the same reason.
        bool createdNew = true;
        platform::NamedMutex::Create(*f.metadata->manifest->BootInfo->GameName, createdNew);
        f.log.Add(createdNew ? "mutex free" : "mutex held");
    };
    auto& vm = f.Run(LaunchMode::Cleanup);
    EXPECT_TRUE(f.log.Contains("mutex held"));
    EXPECT_EQ(vm.InstanceMutex, nullptr);
    bool createdNew = false;
    platform::NamedMutex::Create(*f.metadata->manifest->BootInfo->GameName, createdNew);
    EXPECT_TRUE(createdNew);
}

TEST(BootWorkflowTest, CleanupDeletesTheCacheAndEnds) {
    WorkflowFixture f;
    f.Run(LaunchMode::Cleanup);
    // Comparing the full list also proves what cleanup leaves out: it neither asks for the package
    // status nor installs anything.
    EXPECT_EQ(Steps(f.log), (Events{"MessageString=" + AppResources::LoadDataString(), "IsStatusIndeterminate=true",
                                    "LoadManifest GameConfig.pmcf", "MessageString=" + AppResources::InitString(),
                                    "WindowTitle=" + *f.metadata->manifest->BootInfo->GameName, "DeleteCache",
                                    "shutdown 0"}));
}

TEST(BootWorkflowTest, RebuildDeletesInstallsAndWritesInOrder) {
    WorkflowFixture f;
    f.Run(LaunchMode::Rebuild);
    const Events steps = Steps(f.log);
    // Takes the last six steps; the opening ones, from loading text to window title, are covered
    // by the cleanup test. The installed-package list is reset before the installation and written
    // after it, so an interrupted rebuild leaves no list that claims finished packages.
    const Events tail(steps.end() - 6, steps.end());
    EXPECT_EQ(tail, (Events{"MessageString=" + AppResources::RebuildCacheString(), "DeleteCache",
                            "ResetInstalledPackageList", "InstallPackages", "WriteInstalledPackageList", "shutdown 0"}));
    // Rebuild does not depend on the package status, so it must not ask for it.
    EXPECT_FALSE(f.log.Contains("CheckPackageStatus"));
}

struct PrebuildCase {
    const char* name;
    PackageStatus status;
    bool cacheCheck;
    std::int32_t integrity;  // -1: the check must not run
    Events expected;         // the steps after the status text
};

// A cache that gets installed or updated in this run is not checked afterwards. Only an up-to-date
// one is, and just when the setting asks for it; a result of missing or altered then leads to a
// full rebuild.
TEST(BootWorkflowTest, PrebuildBuildsChecksAndRebuildsOnlyWhenUpToDateAndDamaged) {
    const std::string rebuild = "MessageString=" + AppResources::RebuildCacheString();
    const PrebuildCase cases[] = {
        {"install", PackageStatus::InstallRequired, true, -1,
         {"CheckPackageStatus", "CheckDrive", "InstallPackages", "WriteInstalledPackageList", "shutdown 0"}},
        {"update", PackageStatus::UpdateRequired, true, -1,
         {"CheckPackageStatus", "CheckDrive", "UpdateFromPackages", "WriteInstalledPackageList", "shutdown 0"}},
        {"up to date, unchecked", PackageStatus::UpToDate, false, -1, {"CheckPackageStatus", "shutdown 0"}},
        {"up to date, intact", PackageStatus::UpToDate, true, 0, {"CheckPackageStatus", "check", "shutdown 0"}},
        {"up to date, missing", PackageStatus::UpToDate, true, 1,
         {"CheckPackageStatus", "check", rebuild, "DeleteCache", "ResetInstalledPackageList", "InstallPackages",
          "WriteInstalledPackageList", "shutdown 0"}},
        {"up to date, altered", PackageStatus::UpToDate, true, 2,
         {"CheckPackageStatus", "check", rebuild, "DeleteCache", "ResetInstalledPackageList", "InstallPackages",
          "WriteInstalledPackageList", "shutdown 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkflowFixture f;
        f.packages->status = c.status;
        f.metadata->cacheCheck = c.cacheCheck;
        f.Register();
        f.Workflow().CacheIntegrityCheck = [&](const std::string& folder) {
            f.log.Add("check");
            EXPECT_EQ(folder, f.metadata->cachePath);
            // Cases with -1 fail here if the check is called at all, since -1 is below 0.
            EXPECT_GE(c.integrity, 0);
            return static_cast<FileStatus>(c.integrity);
        };
        f.Run(LaunchMode::Prebuild);
        Events steps;
        bool after = false;
        // Copies each entry because the drive entry is rewritten below. Entries up to and
        // including the update text are skipped, so the expected lists start with
        // CheckPackageStatus.
        for (auto e : Steps(f.log)) {
            if (e == "MessageString=" + AppResources::CheckUpdatesString()) { after = true; continue; }
            // The logged drive entry carries more text after its name; rfind at position 0 tests
            // for the prefix, and the entry is cut down to the bare name for comparison.
            if (e.rfind("CheckDrive", 0) == 0) e = "CheckDrive";
            if (after) steps.push_back(e);
        }
        EXPECT_EQ(steps, c.expected);
        // The status stays as first reported, even when a damaged cache was rebuilt after it.
        EXPECT_EQ(f.Workflow().CurrentPackageStatus, c.status);
        EXPECT_TRUE(f.Boxes().empty());
    }
}

TEST(BootWorkflowTest, ProgramFileResultsDecideTheBoxAndTheCacheDeletion) {
    struct Case { std::int32_t result; std::string box; };
    // 1 and 2 are the missing and altered results. 7 is neither of them nor intact: it ends the
    // run without a box, without deleting the cache and without starting the game.
    const Case cases[] = {{1, AppResources::MissingFileString()}, {2, AppResources::CorruptFileString()}, {7, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        WorkflowFixture f;
        f.Register();
        f.Workflow().GameFileCheck = [&](const data::ListRef<data::FileEntry>& list) {
            // The check must receive the manifest's own list of program files, not a list of cache
            // files.
            EXPECT_EQ(list, f.metadata->manifest->BinFileList);
            return static_cast<FileStatus>(c.result);
        };
        f.Run(LaunchMode::Normal);
        if (c.box.empty()) {
            EXPECT_TRUE(f.Boxes().empty());
            EXPECT_FALSE(f.log.Contains("DeleteCache"));
        } else {
            EXPECT_EQ(f.Boxes(), Events{Box(c.box)});
            // The user is told first, then the cache goes, and the shutdown comes last; a shutdown
            // before the deletion could leave the cache behind.
            EXPECT_LT(f.log.IndexOf(Box(c.box)), f.log.IndexOf("DeleteCache"));
            EXPECT_LT(f.log.IndexOf("DeleteCache"), f.log.IndexOf("shutdown 0"));
        }
        EXPECT_EQ(f.Count("shutdown 0"), 1);
        EXPECT_EQ(f.Workflow().GameProcess, nullptr);
    }
}

TEST(BootWorkflowTest, FileCheckAndCachePreparationRunAtTheSameTime) {
    // Each side waits inside its step until the other side has started: they meet only if the
    // two run at once (the wait gives up after a minute instead of hanging).
    WorkflowFixture f;
    f.Register();
    // Each flag is set by one side and read after the run has ended. If the steps ran one after
    // the other, the side that came first would wait in vain and leave its flag false.
    bool prepSawCheck = false, checkSawPrep = false;
    f.packages->status = PackageStatus::InstallRequired;
    f.packages->onStep = [&](const std::string& step) {
        if (step == "CheckPackageStatus") prepSawCheck = f.log.WaitFor("file check running");
    };
    f.Workflow().GameFileCheck = [&](const data::ListRef<data::FileEntry>&) {
        f.log.Add("file check running");
        checkSawPrep = f.log.WaitFor("CheckPackageStatus");
        // Missing ends the run with a box, so the test needs no game to launch.
        return FileStatus::Missing;
    };
    f.Run(LaunchMode::Normal);
    EXPECT_TRUE(prepSawCheck);
    EXPECT_TRUE(checkSawPrep);
    EXPECT_EQ(f.Boxes(), Events{Box(AppResources::MissingFileString())});
}

TEST(BootWorkflowTest, MissingFileBoxWaitsForThePreparationToFinish) {
    WorkflowFixture f;
    f.Register();
    f.packages->status = PackageStatus::InstallRequired;
    f.packages->onStep = [&](const std::string& step) {
        // Holds the installation until the file check has its result, so a box shown as soon as
        // the result is known would come before the list is written and fail the test.
        if (step == "InstallPackages") f.log.WaitFor("file check done");
    };
    f.Workflow().GameFileCheck = [&](const data::ListRef<data::FileEntry>&) {
        f.log.Add("file check done");
        return FileStatus::Missing;
    };
    f.Run(LaunchMode::Normal);
    EXPECT_LT(f.log.IndexOf("WriteInstalledPackageList done"), f.log.IndexOf(Box(AppResources::MissingFileString())));
    // The deletion waits for the box as well, so it cannot run into the installation that was
    // still writing the cache.
    EXPECT_LT(f.log.IndexOf(Box(AppResources::MissingFileString())), f.log.IndexOf("DeleteCache"));
}

TEST(BootWorkflowTest, NormalStartPassesTheCacheCheckSettingAndTheRunCacheFolder) {
    for (bool check : {false, true}) {
        WorkflowFixture f;
        f.metadata->cacheCheck = check;
        f.Register();
        // Stays in place when the check is not called, which separates "not called" from "called
        // with an empty folder".
        std::string checkedFolder = "<none>";
        // Altered keeps the game from being launched, yet the cache check still has to run,
        // because it belongs to the preparation that goes on beside the file check.
        f.Workflow().GameFileCheck = [](const data::ListRef<data::FileEntry>&) { return FileStatus::Altered; };
        f.Workflow().CacheIntegrityCheck = [&](const std::string& folder) { checkedFolder = folder; return FileStatus::Intact; };
        f.Run(LaunchMode::Normal);
        EXPECT_EQ(checkedFolder, check ? f.metadata->cachePath : "<none>");
    }
}

TEST(BootWorkflowTest, AShutdownRequestedByThePreparationStopsTheWorkflow) {
    // Both drive results make the preparation show its own box and request the shutdown.
    for (std::int32_t code : {1, 3}) {
        SCOPED_TRACE(code);
        WorkflowFixture f;
        f.packages->status = PackageStatus::InstallRequired;
        f.drives->code = static_cast<DriveCheckResult>(code);
        f.Register();
        // Missing would normally add a file box and delete the cache. Neither may happen once the
        // preparation has requested the shutdown, which is what the expectations below rely on.
        f.Workflow().GameFileCheck = [](const data::ListRef<data::FileEntry>&) { return FileStatus::Missing; };
        f.Run(LaunchMode::Normal);
        EXPECT_EQ(f.Boxes().size(), 1u);  // the drive box alone: no file box, no launch
        EXPECT_FALSE(f.log.Contains("DeleteCache"));
        EXPECT_EQ(f.Count("shutdown 0"), 1);
        EXPECT_TRUE(f.Workflow().IsShutdownRequested());
    }
}

// Closing the window stops the workflow: the unpacking sees the stop, the run ends without a box
// or a written list, and the thread is joined.
TEST(BootWorkflowTest, StopEndsALongUnpackPromptlyAndQuietly) {
    for (const LaunchMode mode : {LaunchMode::Normal, LaunchMode::Prebuild}) {
        SCOPED_TRACE(static_cast<int>(mode));
        WorkflowFixture f;
        f.packages->status = PackageStatus::InstallRequired;
        // A temporary cache made by this run has to be removed at its end, even when that end is a
        // stop.
        f.metadata->manifest->Config->UseTemporaryCache = true;
        f.packages->onStep = [&](const std::string& step) {
            if (step != "InstallPackages") return;
            // Gives the stopped run something to delete; without this folder the last expectation
            // would hold even if no clean-up took place.
            std::filesystem::create_directories(std::filesystem::path(f.metadata->cachePath) / "GameData");
            // An unpack that ends only when it is stopped (a minute at most, a guard). It looks
            // at the stop token now and then: a stop callback, or the stop-token wait of
            // condition_variable_any, can hang for good under MinGW's libstdc++.
            const std::stop_token stop = f.packages->stepStop;
            f.log.Add("unpacking");
            const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (!stop.stop_requested() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Ends the step the way a cancelled unpack does. If the minute runs out instead, the
            // step returns normally and its "done" entry fails the test.
            if (stop.stop_requested()) throw CancelledError();
        };
        f.Register();
        f.Workflow().GameFileCheck = [](const data::ListRef<data::FileEntry>&) { return FileStatus::Intact; };
        auto& vm = f.ViewModel();
        // Set directly because OnLoaded, which would read it from the arguments, is not called
        // here.
        vm.LaunchMode = mode;
        ::testing::internal::CaptureStdout();
        f.Workflow().Start();
        // Waits until the unpacking is under way; a stop sent earlier could end the run before the
        // step that is being tested.
        ASSERT_TRUE(f.log.WaitFor("unpacking"));
        f.Workflow().Stop();
        // Stop has joined the thread by now, so output, log and folder are final. A cancellation
        // is not reported as an error, hence the empty console.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_TRUE(f.log.Contains("InstallPackages"));
        EXPECT_FALSE(f.log.Contains("InstallPackages done"));
        EXPECT_FALSE(f.log.Contains("WriteInstalledPackageList"));
        EXPECT_TRUE(f.Boxes().empty());
        // Unlike a failed run, a stopped one requests no shutdown.
        EXPECT_EQ(f.Count("shutdown 0"), 0);
        EXPECT_EQ(f.Workflow().GameProcess, nullptr);
        EXPECT_FALSE(std::filesystem::exists(f.metadata->cachePath)) << "the temporary cache it made serves no later run";
    }
}

} // namespace
} // namespace bs::core::testing
