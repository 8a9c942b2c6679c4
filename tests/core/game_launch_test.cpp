// The game launch over fakes and a real child process (the sample game's stand-in runtime, which
// records the arguments it received): the argument string, its split, hiding the window, and the
// exit handler.
#include "workflow_fakes.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>

#include "common/text.hpp"
#include "core/app_resources.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "test_os.hpp"

namespace bs::core::testing {
namespace {

namespace fs = std::filesystem;
using bs::test::NativeSeparators;

// Each test sets up the manifest and the fakes through f, calls the workflow, and then checks the
// start information, the event log or the report written by the child. The raw pointers vm and wf
// refer to objects that f hands out, so they are usable only after SetUp and only while f lives.
class GameLaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The stand-in game under a name of the test's own (a program is found by its ".exe" on
        // Windows); it writes the arguments it received to the report file.
        game = f.root / "program" / ("game" + std::string(platform::kNativePathRules.ExecutableSuffix));
        // copy_file creates no folders and throws when the target exists, so the program folder
        // must already be there and must not yet hold a game.
        fs::copy_file(PathFromUtf8(SAMPLE_RUNTIME_PATH), game);
        report = f.root / "game-report.txt";
        // Set before any launch, because a child process takes over the environment as it is when
        // the child starts.
        f.scratch.Set("SAMPLE_GAME_REPORT", Utf8FromPath(report));
        f.metadata->gameExecutable = game.string();
        // The quoted value holds a space, so the tests can tell the raw string from its split: the
        // child must receive "two words" as one argument, without the quotes.
        f.metadata->manifest->BootInfo->ExtraArgs = "--extra \"two words\"";
        // The cache gets real content, so a test can see whether the exit handler deleted or kept
        // it.
        fs::create_directories(fs::path(f.metadata->cachePath) / "GameData");
        f.Register();
        vm = &f.ViewModel();
        wf = &f.Workflow();
        // Both handlers are set by hand here, so a test can call LaunchGame or OnGameExited
        // directly, without a Run before it.
        vm->MetadataHandler = f.metadata;
        vm->PackageManager = f.packages;
    }

    // Returns the arguments in the order of the report, keeping only lines that begin with the
    // prefix. The line "sample_game_runtime: arg[3]=--extra" gives "--extra"; the cut is at the
    // first "]=", so a value may contain that text itself. A report that does not exist gives an
    // empty list, so call this only after the game has ended.
    Events ReceivedArgs() const {
        std::ifstream in(report, std::ios::binary);
        const std::string prefix = "sample_game_runtime: arg[";
        Events args;
        for (std::string line; std::getline(in, line);)
            if (line.rfind(prefix, 0) == 0) args.push_back(line.substr(line.find("]=") + 2));
        return args;
    }

    // The start that every argument string shares. The process id and name are those of this test
    // process, which is the one that launches the game. It ends with a space, so extra arguments
    // are appended to it directly.
    std::string Prefix() const {
        return "--nwapp=\"" + f.metadata->cachePath + NativeSeparators("|GameData") +
               "\" --rqId=" + std::to_string(bs::test::ProcessId()) + " --rqTarget=" + platform::CurrentProcessName() +
               " ";
    }

    // Leaves two saves of which file1 is the newer, so the expected slot is 1. A search that took
    // the highest number instead of the latest time would answer 2 and fail the tests.
    void WriteSaves() {
        fs::create_directories(f.metadata->saveFolder);
        std::ofstream(fs::path(f.metadata->saveFolder) / "file1.rpgsave") << "1";
        std::ofstream(fs::path(f.metadata->saveFolder) / "file2.rpgsave") << "2";
        // The times are set explicitly because two files written one after the other can get the
        // same time stamp. Both streams are closed by then, so no late write changes the times
        // again.
        const auto now = fs::file_time_type::clock::now();
        fs::last_write_time(fs::path(f.metadata->saveFolder) / "file1.rpgsave", now);
        fs::last_write_time(fs::path(f.metadata->saveFolder) / "file2.rpgsave", now - std::chrono::hours(1));
    }

    WorkflowFixture f;
    fs::path game;
    fs::path report;
    MainWindowViewModel* vm = nullptr;
    BootWorkflow* wf = nullptr;
};

TEST_F(GameLaunchTest, MissingExecutableShowsItsBoxAndEndsWithTheWindowVisible) {
    fs::remove(game);
    wf->LaunchGame(false, *f.dialogs);
    EXPECT_EQ(f.Boxes(), Events{"box:" + AppResources::WendlockMissingString()});
    // The player must see the message before the application is told to end, so the order of the
    // two log entries is checked as well.
    EXPECT_LT(f.log.IndexOf("box:" + AppResources::WendlockMissingString()), f.log.IndexOf("shutdown 0"));
    EXPECT_TRUE(vm->IsWindowVisible());
}

TEST_F(GameLaunchTest, TemporaryCacheGameGetsItsArgumentsAndTheCacheIsDeletedAfterItsExit) {
    f.metadata->manifest->BootInfo->UseBaseFolderForSaves = true;
    f.metadata->manifest->PlayerServices->AllowQuickLoad = true;
    f.metadata->manifest->Config->UseTemporaryCache = true;
    WriteSaves();
    wf->LaunchGame(true, *f.dialogs);
    const std::string program = f.host.programFolder.string();
    EXPECT_EQ(wf->GameStartInfo.FileName, game.string());
    // In the string the paths still carry their quotes, and each option after the extra arguments
    // brings its own leading space. The list the child reports further down has neither.
    EXPECT_EQ(wf->GameStartInfo.Arguments,
              Prefix() + "--extra \"two words\" --save=\"" + program + NativeSeparators("|UserData") + "\" --qload=1");
    // Checked before the wait: the window is already hidden when LaunchGame returns, not only once
    // the game has ended.
    EXPECT_FALSE(vm->IsWindowVisible());
    // The exit handler runs some time after LaunchGame returns. Its shutdown entry is the signal
    // that the report is complete and the cache has been dealt with; reading either earlier would
    // be a race.
    ASSERT_TRUE(f.log.WaitFor("shutdown 0"));
    EXPECT_EQ(ReceivedArgs(), (Events{"--nwapp=" + f.metadata->cachePath + NativeSeparators("|GameData"),
                                      "--rqId=" + std::to_string(bs::test::ProcessId()),
                                      "--rqTarget=" + platform::CurrentProcessName(), "--extra", "two words",
                                      "--save=" + program + NativeSeparators("|UserData"), "--qload=1"}));
    EXPECT_FALSE(fs::exists(f.metadata->cachePath));
    EXPECT_TRUE(f.Boxes().empty());
    // The wait proves at least one shutdown; the count proves there was no second one.
    EXPECT_EQ(f.Count("shutdown 0"), 1);
}

TEST_F(GameLaunchTest, PermanentCacheStaysAfterTheGameExits) {
    f.metadata->manifest->Config->UseTemporaryCache = false;
    // Absent extra arguments add nothing, so the line is the bare prefix including its final
    // space.
    f.metadata->manifest->BootInfo->ExtraArgs = std::nullopt;
    wf->LaunchGame(false, *f.dialogs);
    EXPECT_EQ(wf->GameStartInfo.Arguments, Prefix());
    ASSERT_TRUE(f.log.WaitFor("shutdown 0"));
    // Looked at only after the shutdown entry, since before it even a cache about to be deleted
    // would still exist.
    EXPECT_TRUE(fs::exists(fs::path(f.metadata->cachePath) / "GameData"));
}

TEST_F(GameLaunchTest, QuickLoadSlotOnlyWhenRequestedAllowedAndFound) {
    // The tail is what must follow the extra arguments, so an empty tail means that no slot was
    // passed.
    struct Case { bool requested; bool allowed; bool saves; const char* tail; };
    const Case cases[] = {
        {true, true, true, " --qload=1"},
        {true, false, true, ""},    // no search either: a missing save folder would fail it
        {false, true, true, ""},
        {true, true, false, ""},    // no save in the folder: -1
    };
    for (const auto& c : cases) {
        // The trace shows the three flags as digits: the last row, requested and allowed but
        // without saves, reads "110".
        SCOPED_TRACE(std::to_string(c.requested) + std::to_string(c.allowed) + std::to_string(c.saves));
        fs::remove_all(f.metadata->saveFolder);
        // The folder is cleared for every row. A row that allows quick loading but has no saves
        // gets an empty folder, so the search runs and finds nothing instead of meeting a missing
        // folder.
        if (c.saves) WriteSaves(); else if (c.allowed) fs::create_directories(f.metadata->saveFolder);
        f.metadata->manifest->PlayerServices->AllowQuickLoad = c.allowed;
        f.metadata->manifest->Config->UseTemporaryCache = false;
        wf->LaunchGame(c.requested, *f.dialogs);
        EXPECT_EQ(wf->GameStartInfo.Arguments, Prefix() + "--extra \"two words\"" + c.tail);
        // The game of this row must end before the next row replaces the save folder and starts
        // another one.
        wf->GameProcess->WaitForExit();
    }
}

TEST_F(GameLaunchTest, QuickLoadStartRunsTheWholeWorkflowToTheLaunch) {
    f.metadata->manifest->PlayerServices->AllowQuickLoad = true;
    f.metadata->manifest->Config->UseTemporaryCache = true;
    WriteSaves();
    // Both checks are replaced by ones that report intact files, so the run reaches the launch
    // without real game files or cache contents to verify.
    wf->GameFileCheck = [](const data::ListRef<data::FileEntry>&) { return FileStatus::Intact; };
    wf->CacheIntegrityCheck = [](const std::string&) { return FileStatus::Intact; };
    // Run has no quick-load parameter; it takes the choice from the view model, while LaunchGame
    // gets it as its first argument.
    vm->LaunchMode = LaunchMode::QuickLoad;
    wf->Run();
    ASSERT_TRUE(f.log.WaitFor("shutdown 0"));
    const int hidden = f.log.IndexOf("IsWindowVisible=false");
    // An entry that was not found would have a negative index and make the comparison below
    // meaningless.
    ASSERT_GE(hidden, 0);
    EXPECT_LT(f.log.IndexOf("CheckPackageStatus done"), hidden);
    EXPECT_NE(wf->GameStartInfo.Arguments.find(" --qload=1"), std::string::npos);
    EXPECT_FALSE(fs::exists(f.metadata->cachePath));
    EXPECT_EQ(f.Count("shutdown 0"), 1);
}

// Called directly, LaunchGame lets the exception reach its caller. Inside Run the same state ends
// in a box and a shutdown, which TemporaryCacheEndTest covers.
TEST_F(GameLaunchTest, OnlyAQuickLoadStartReadsThePlayerSettings) {
    f.metadata->manifest->PlayerServices = nullptr;
    f.metadata->manifest->Config->UseTemporaryCache = false;
    wf->LaunchGame(false, *f.dialogs);
    EXPECT_EQ(wf->GameStartInfo.Arguments, Prefix() + "--extra \"two words\"");
    EXPECT_TRUE(f.Boxes().empty());
    wf->GameProcess->WaitForExit();
    // The first launch must be finished completely, exit handler included, before the second call
    // on the same workflow.
    ASSERT_TRUE(f.log.WaitFor("shutdown 0"));

    // A quick-load start needs the player settings.
    EXPECT_THAT([&] { wf->LaunchGame(true, *f.dialogs); },
                ::testing::ThrowsMessage<InvalidDataError>("The manifest has no player service settings."));
}

// Every way a run with a temporary cache can end without the game running.
enum class EndWithoutGame { MissingExecutable, ExecutableThatCannotStart, QuickLoadWithoutPlayerSettings };

// The value is used as an index, so the names must stay in the order of the enumerators. They also
// become test names, which may hold only letters, digits and underscores.
void PrintTo(EndWithoutGame end, std::ostream* out) {
    const char* names[] = {"MissingExecutable", "ExecutableThatCannotStart", "QuickLoadWithoutPlayerSettings"};
    *out << names[static_cast<int>(end)];
}

// GameLaunchTest is already a test class, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class TemporaryCacheEndTest : public GameLaunchTest, public ::testing::WithParamInterface<EndWithoutGame> {};

TEST_P(TemporaryCacheEndTest, ATemporaryCacheIsNeverLeftBehind) {
    switch (GetParam()) {
    case EndWithoutGame::MissingExecutable:
        fs::remove(game);
        break;
    case EndWithoutGame::ExecutableThatCannotStart:
        std::ofstream(game, std::ios::trunc) << "not a program";
        // The new permissions replace the old ones and contain no execute right, so the start
        // fails where that right counts. On Windows the text content is what makes the start fail.
        fs::permissions(game, fs::perms::owner_read | fs::perms::owner_write);
        break;
    case EndWithoutGame::QuickLoadWithoutPlayerSettings:
        f.metadata->manifest->PlayerServices = nullptr;
        // Missing player settings matter only to a quick-load start; a normal one would launch the
        // game.
        vm->LaunchMode = LaunchMode::QuickLoad;
        break;
    }
    f.metadata->manifest->Config->UseTemporaryCache = true;
    // The run makes its temporary cache, as every run does whose cache is a new folder of its own.
    fs::remove_all(f.metadata->cachePath);
    // This status sends the run through the installation, where the hook below creates the cache
    // folder. The later check for "InstallPackages done" proves that a cache existed to be cleaned
    // up.
    f.packages->status = PackageStatus::InstallRequired;
    f.packages->onStep = [&](const std::string& step) {
        if (step == "InstallPackages") fs::create_directories(fs::path(f.metadata->cachePath) / "GameData");
    };
    wf->GameFileCheck = [](const data::ListRef<data::FileEntry>&) { return FileStatus::Intact; };
    wf->CacheIntegrityCheck = [](const std::string&) { return FileStatus::Intact; };
    ::testing::internal::CaptureStdout();
    wf->Run();
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(f.log.Contains("InstallPackages done"));
    EXPECT_EQ(f.Boxes().size(), 1u);
    EXPECT_FALSE(fs::exists(f.metadata->cachePath));
    EXPECT_TRUE(vm->IsWindowVisible());
    EXPECT_EQ(f.Count("shutdown 0"), 1);
}

INSTANTIATE_TEST_SUITE_P(Ends, TemporaryCacheEndTest,
                         ::testing::Values(EndWithoutGame::MissingExecutable,
                                           EndWithoutGame::ExecutableThatCannotStart,
                                           EndWithoutGame::QuickLoadWithoutPlayerSettings),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

TEST_F(GameLaunchTest, AnExecutableThatCannotStartTakesTheErrorPath) {
    std::ofstream(game, std::ios::trunc) << "not a program";
    fs::permissions(game, fs::perms::owner_read | fs::perms::owner_write);
    wf->GameFileCheck = [](const data::ListRef<data::FileEntry>&) { return FileStatus::Intact; };
    ::testing::internal::CaptureStdout();
    wf->Run();
    // The captured output must contain a name from the bs namespace, and the failed output is
    // added to the message when it does not.
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("bs::"), std::string::npos) << out;
    EXPECT_EQ(f.Boxes().size(), 1u);
    EXPECT_TRUE(vm->IsWindowVisible());
    EXPECT_EQ(f.Count("shutdown 0"), 1);
}

TEST_F(GameLaunchTest, AFailedCacheDeletionAfterTheGameIsShownAndTheRunStillEnds) {
    f.metadata->manifest->Config->UseTemporaryCache = true;
    // A file that another program holds open cannot be deleted (Windows; the deletion gives up
    // after its retries). Elsewhere: a cache path with a name longer than any file system allows
    // cannot be examined or deleted.
    const auto held = bs::test::HoldAgainstDeletion(fs::path(f.packages->installFolder) / "GameData" / "held.bin");
    // 300 characters exceed the usual limit of 255 for one name. The held object stays in a named
    // variable so that the file remains open until the exit handler has run.
    if (!held) f.packages->installFolder = (f.root / std::string(300, 'c')).string();
    ::testing::internal::CaptureStdout();
    wf->OnGameExited();
    const std::string out = ::testing::internal::GetCapturedStdout();
    const auto boxes = f.Boxes();
    ASSERT_EQ(boxes.size(), 1u) << out;
    // Removes the leading "box:" of the log entry, four characters, so the text shown can be
    // compared with the text printed.
    const std::string message = boxes[0].substr(4);
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(out.rfind("bs::", 0), 0u) << out;
    // The output ends with the same message and a line break; the extra 1 in the offset counts
    // that line break.
    EXPECT_EQ(out.substr(out.size() - message.size() - 1), message + "\n");
    EXPECT_LT(f.log.IndexOf(boxes[0]), f.log.IndexOf("shutdown 0"));
    EXPECT_EQ(f.Count("shutdown 0"), 1);
}

TEST_F(GameLaunchTest, AnAlreadyDeletedTemporaryCacheIsNoError) {
    f.metadata->manifest->Config->UseTemporaryCache = true;
    // The handler finds nothing to delete. It must stay silent, with no output and no box, and
    // still end the run once.
    std::filesystem::remove_all(f.metadata->cachePath);
    ::testing::internal::CaptureStdout();
    wf->OnGameExited();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(f.Boxes().empty());
    EXPECT_EQ(f.Count("shutdown 0"), 1);
}

} // namespace
} // namespace bs::core::testing
