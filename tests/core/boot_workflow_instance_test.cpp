// Which run may remove a temporary cache: only one that holds the game's instance lock, and only a
// cache folder it made itself. A packaged application installs into its one local cache folder,
// so a second start of the game must leave the first one's game data alone, whatever its mode.
#include "workflow_fakes.hpp"

#include <gtest/gtest.h>

#include "common/errors.hpp"
#include "core/app_resources.hpp"
#include "platform/named_mutex.hpp"
#include "test_files.hpp"
#include "test_os.hpp"

namespace bs::core::testing {
namespace {

namespace fs = std::filesystem;

constexpr LaunchMode kModes[] = {LaunchMode::Normal, LaunchMode::QuickLoad, LaunchMode::Cleanup,
                                 LaunchMode::Prebuild, LaunchMode::Rebuild};

// What an instance of the game has unpacked: its game data and the installed-package list.
const std::vector<bs::test::TreeEntry> kCacheFiles = {
    {"GameData/www/data/Map001.json", "{\"events\":[]}"},
    {"GameData/www/img/title.png", std::string(4096, 'p')},
    {PackageManager::ListFileName, "{\"basePackages\":[]}"},
};

// A run whose manifest asks for a temporary cache, everything else ready for a launch. Packaged:
// the package manager installs into the application's local cache folder, one folder for every
// run; otherwise into the metadata handler's folder of this run.
void Arrange(WorkflowFixture& f, bool packaged) {
    f.metadata->manifest->Config->UseTemporaryCache = true;
    if (packaged) f.packages->installFolder = (f.root / "home" / "Packages" / "demo" / "LocalCache").string();
    f.Register();
    f.Workflow().GameFileCheck = [](const data::ListRef<data::FileEntry>&) { return FileStatus::Intact; };
    f.Workflow().CacheIntegrityCheck = [](const std::string&) { return FileStatus::Intact; };
}

void MakeCache(const WorkflowFixture& f) { bs::test::MakeTree(f.packages->installFolder, kCacheFiles); }

void ExpectCacheIntact(const WorkflowFixture& f) {
    for (const auto& file : kCacheFiles) {
        const fs::path path = fs::path(f.packages->installFolder) / file.name;
        ASSERT_TRUE(fs::is_regular_file(path)) << path;
        EXPECT_EQ(bs::test::ReadBytes(path), file.bytes) << path;
    }
}

std::string Trace(bool packaged, LaunchMode mode) {
    return std::string(packaged ? "packaged" : "not packaged") + ", mode " + std::to_string(static_cast<int>(mode));
}

#ifdef _WIN32
// Makes taking the instance lock fail with an error of the system: a kernel object's name may hold
// "\" only after a namespace that exists.
void BreakTheInstanceLock(WorkflowFixture& f) {
    f.metadata->manifest->BootInfo->GameName = "no-such-namespace\\" + *f.metadata->manifest->BootInfo->GameName;
}
#else
// Makes taking the instance lock fail with an error of the system: a file lies where the private
// folder of the lock files belongs.
void BreakTheInstanceLock(WorkflowFixture&) {
    bs::test::WriteBytes(fs::path(bs::test::GetEnv("XDG_RUNTIME_DIR").value()) / "bootstrapper-locks", "");
}
#endif

TEST(InstanceLockTest, ASecondInstanceLeavesTheRunningInstancesCacheAlone) {
    for (bool packaged : {false, true}) {
        for (LaunchMode mode : kModes) {
            SCOPED_TRACE(Trace(packaged, mode));
            WorkflowFixture f;
            Arrange(f, packaged);
            f.packages->status = PackageStatus::InstallRequired;
            MakeCache(f);
            bool createdNew = false;
            auto running = platform::NamedMutex::Create(*f.metadata->manifest->BootInfo->GameName, createdNew);
            ASSERT_TRUE(createdNew);

            f.Run(mode);
            EXPECT_EQ(f.Boxes(), Events{Box(AppResources::AppAlreadyRunning())});
            EXPECT_EQ(f.Count("shutdown 0"), 1);
            ExpectCacheIntact(f);
            EXPECT_TRUE(running.IsHeld());
        }
    }
}

TEST(InstanceLockTest, ARunThatEndsBeforeTakingTheLockDeletesNothing) {
    struct Case { const char* name; std::function<void(WorkflowFixture&)> arrange; };
    const Case cases[] = {
        {"manifest of another version", [](WorkflowFixture& f) { f.metadata->loadResult = ManifestLoad::OtherVersion; }},
        {"unreadable manifest",
         [](WorkflowFixture& f) { f.metadata->onLoad = [] { throw InvalidDataError("Stream too short"); }; }},
        {"the lock cannot be taken", BreakTheInstanceLock},
    };
    for (const auto& c : cases) {
        for (bool packaged : {false, true}) {
            for (LaunchMode mode : kModes) {
                SCOPED_TRACE(c.name + (", " + Trace(packaged, mode)));
                WorkflowFixture f;
                Arrange(f, packaged);
                c.arrange(f);
                MakeCache(f);
                ::testing::internal::CaptureStdout();
                f.Run(mode);
                ::testing::internal::GetCapturedStdout();
                EXPECT_EQ(f.Boxes().size(), 1u);
                EXPECT_EQ(f.Count("shutdown 0"), 1);
                EXPECT_EQ(f.ViewModel().InstanceMutex, nullptr);
                ExpectCacheIntact(f);
            }
        }
    }
}

// The runs that hold the lock and end without the game: the program-file check gives a result
// that ends the run without a box in a normal start.
TEST(InstanceLockTest, ALockHolderRemovesTheTemporaryCacheItMadeAndKeepsOneItFound) {
    for (bool found : {false, true}) {
        for (bool packaged : {false, true}) {
            for (LaunchMode mode : {LaunchMode::Normal, LaunchMode::QuickLoad, LaunchMode::Prebuild, LaunchMode::Rebuild}) {
                SCOPED_TRACE(std::string(found ? "found, " : "made, ") + Trace(packaged, mode));
                WorkflowFixture f;
                Arrange(f, packaged);
                f.Workflow().GameFileCheck = [](const data::ListRef<data::FileEntry>&) { return static_cast<FileStatus>(7); };
                if (found) MakeCache(f);
                f.packages->status = found ? PackageStatus::UpToDate : PackageStatus::InstallRequired;
                f.packages->onStep = [&](const std::string& step) {
                    if (step == "InstallPackages") MakeCache(f);
                };
                f.Run(mode);
                EXPECT_TRUE(f.Boxes().empty());
                EXPECT_EQ(f.Count("shutdown 0"), 1);
                if (found)
                    ExpectCacheIntact(f);
                else
                    EXPECT_FALSE(fs::exists(f.packages->installFolder));
            }
        }
    }
}

} // namespace
} // namespace bs::core::testing
