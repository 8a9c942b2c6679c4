// The real bootstrapper in generated game folders, on Linux and (under Wine) as the Windows
// program: the normal start, the permanent cache and its update and repair, the four launch
// modes, the single-instance rule, and the boxes a player answers, in the player's language.
#include <gtest/gtest.h>

#include <fstream>

#include "e2e_desktop.hpp"
#include "e2e_game.hpp"
#include "e2e_system.hpp"

namespace bs::e2e {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
// Guards against a hang, not time limits: a sanitizer build spends most of a minute on each key
// derivation of the metadata files.
constexpr auto kPatience = std::chrono::minutes(8);
const char* const kErrorTitle = "Ack! An error occured.";

std::string Read(const fs::path& file) { return ReadText(file); }

// The files every unpacked sample cache holds, below its "GameData" folder.
const Args kCacheFiles = {"FileCatalog.pmfc2", "audio/theme.ogg", "data/Map001.json", "data/System.json",
                          "img/Title.png", "index.html", "js/main.js", "package.json"};

bool HasCacheFiles(const fs::path& cache) {
    for (const auto& name : kCacheFiles)
        if (!fs::is_regular_file(cache / "GameData" / name)) return false;
    return true;
}

TEST(BootstrapperE2E, NormalStartUnpacksLaunchesWithExactArgumentsAndDeletesTheTemporaryCache) {
    GameScene scene;
    ASSERT_TRUE(scene.WriteGame()) << scene.LastOutput();
    auto env = scene.Env();
    env["SAMPLE_GAME_HOLD"] = (scene.Root() / "release").string();
    auto bootstrapper = scene.Start({}, env);
    ASSERT_TRUE(WaitUntil([&] { return !scene.GameArguments().empty(); }, kPatience)) << bootstrapper->Output();

    const Args args = scene.GameArguments();
    ASSERT_EQ(args.size(), 6u) << Read(scene.Report());
    const std::string nwapp = "--nwapp=";
    ASSERT_EQ(args[0].rfind(nwapp, 0), 0u);
    const fs::path data = args[0].substr(nwapp.size());
    const fs::path cache = data.parent_path();
    EXPECT_EQ(data.filename(), "GameData");
    EXPECT_EQ(cache.parent_path(), scene.Temp());
    EXPECT_EQ(args[1], "--rqId=" + std::to_string(bootstrapper->Pid()));
    EXPECT_EQ(args[2], "--rqTarget=bootstrapper");
    EXPECT_EQ(args[3], "--sample-extra");
    EXPECT_EQ(args[4], "two words");
    EXPECT_EQ(args[5], "--save=" + (scene.Game() / "UserData").string());
    // While the game runs, the cache is complete and the installed-package list names both packages.
    EXPECT_TRUE(HasCacheFiles(cache)) << ::testing::PrintToString(Tree(cache));
    const std::string list = Read(cache / "InstalledPackagesList.json");
    EXPECT_NE(list.find("\"core\""), std::string::npos) << list;
    EXPECT_NE(list.find("\"content\""), std::string::npos) << list;

    std::ofstream(scene.Root() / "release") << "go";
    EXPECT_EQ(bootstrapper->Wait(kPatience), 0) << bootstrapper->Output();
    EXPECT_FALSE(fs::exists(cache));
    EXPECT_TRUE(Tree(scene.Temp()).empty()) << ::testing::PrintToString(Tree(scene.Temp()));
}

TEST(BootstrapperE2E, ToolkitOptionsOnTheCommandLineChangeNothing) {
    GameScene scene;
    ASSERT_TRUE(scene.WriteGame()) << scene.LastOutput();
    for (const Args& options : {Args{"-platform", "x"}, Args{"-style", "windows"}, Args{"-reverse"}}) {
        SCOPED_TRACE(options.front());
        fs::remove(scene.Report());
        ASSERT_EQ(scene.Run(options), 0) << scene.LastOutput();
        const Args args = scene.GameArguments();
        ASSERT_EQ(args.size(), 6u) << Read(scene.Report()) << scene.LastOutput();
        EXPECT_EQ(args[2], "--rqTarget=bootstrapper");
        EXPECT_TRUE(Tree(scene.Temp()).empty()) << ::testing::PrintToString(Tree(scene.Temp()));
    }
}

TEST(BootstrapperE2E, PermanentCacheIsUpdatedOnTheSecondStart) {
    GameScene scene;
    const fs::path cache = scene.PermanentCache();
    ASSERT_TRUE(scene.WriteGame(scene.PermanentCacheOptions())) << scene.LastOutput();
    ASSERT_EQ(scene.Run(), 0) << scene.LastOutput();
    EXPECT_EQ(scene.GameArguments().at(0), "--nwapp=" + (cache / "GameData").string());
    EXPECT_EQ(Read(cache / "GameData/data/System.json"), "{\"gameTitle\":\"Sample Game\",\"revision\":1}");
    EXPECT_NE(Read(cache / "InstalledPackagesList.json").find("\"packageVersion\":1"), std::string::npos);

    Args revision2 = scene.PermanentCacheOptions();
    revision2.insert(revision2.end(), {"--revision", "2"});
    ASSERT_TRUE(scene.WriteGame(revision2)) << scene.LastOutput();
    fs::remove(scene.Report());
    ASSERT_EQ(scene.Run(), 0) << scene.LastOutput();
    EXPECT_FALSE(scene.GameArguments().empty());
    EXPECT_EQ(Read(cache / "GameData/data/System.json"), "{\"gameTitle\":\"Sample Game\",\"revision\":2}");
    const std::string list = Read(cache / "InstalledPackagesList.json");
    EXPECT_EQ(list.find("\"packageVersion\":1"), std::string::npos) << list;
    EXPECT_NE(list.find("\"packageVersion\":2"), std::string::npos) << list;
}

TEST(BootstrapperE2E, PermanentCacheStartedTwiceRewritesNothing) {
    GameScene scene;
    const fs::path cache = scene.PermanentCache();
    ASSERT_TRUE(scene.WriteGame(scene.PermanentCacheOptions())) << scene.LastOutput();
    ASSERT_EQ(scene.Run(), 0) << scene.LastOutput();
    ASSERT_TRUE(HasCacheFiles(cache));
    // Every file is dated far back, so a rewrite shows whatever the clock's resolution.
    const auto past = fs::last_write_time(cache / "InstalledPackagesList.json") - std::chrono::hours(24 * 365);
    const Args tree = Tree(cache);
    for (const auto& name : tree)
        if (fs::is_regular_file(cache / name)) fs::last_write_time(cache / name, past);

    fs::remove(scene.Report());
    ASSERT_EQ(scene.Run(), 0) << scene.LastOutput();
    EXPECT_EQ(scene.GameArguments().at(0), "--nwapp=" + (cache / "GameData").string());
    EXPECT_EQ(Tree(cache), tree);
    for (const auto& name : tree) {
        if (fs::is_regular_file(cache / name)) {
            EXPECT_TRUE(fs::last_write_time(cache / name) == past) << name;
        }
    }
}

TEST(BootstrapperE2E, DamagedPermanentCacheIsRebuilt) {
    GameScene scene;
    const fs::path cache = scene.PermanentCache();
    ASSERT_TRUE(scene.WriteGame(scene.PermanentCacheOptions())) << scene.LastOutput();
    ASSERT_EQ(scene.Run(), 0) << scene.LastOutput();
    const std::string script = Read(cache / "GameData/js/main.js");
    std::ofstream(cache / "GameData/js/main.js", std::ios::trunc) << "tampered";
    fs::remove(cache / "GameData/index.html");

    fs::remove(scene.Report());
    ASSERT_EQ(scene.Run(), 0) << scene.LastOutput();
    EXPECT_FALSE(scene.GameArguments().empty());
    EXPECT_EQ(Read(cache / "GameData/js/main.js"), script);
    EXPECT_TRUE(HasCacheFiles(cache));
}

TEST(BootstrapperE2E, CleanupDeletesThePermanentCacheWithoutStartingTheGame) {
    GameScene scene;
    const fs::path cache = scene.PermanentCache();
    ASSERT_TRUE(scene.WriteGame(scene.PermanentCacheOptions())) << scene.LastOutput();
    ASSERT_EQ(scene.Run(), 0) << scene.LastOutput();
    ASSERT_TRUE(HasCacheFiles(cache));
    fs::remove(scene.Report());
    ASSERT_EQ(scene.Run({"--cleanup"}), 0) << scene.LastOutput();
    EXPECT_FALSE(fs::exists(cache));
    EXPECT_TRUE(scene.GameArguments().empty());
}

TEST(BootstrapperE2E, PrebuildInstallsThenRepairsWithoutStartingTheGame) {
    GameScene scene;
    const fs::path cache = scene.PermanentCache();
    ASSERT_TRUE(scene.WriteGame(scene.PermanentCacheOptions())) << scene.LastOutput();
    ASSERT_EQ(scene.Run({"--prebuild"}), 0) << scene.LastOutput();
    EXPECT_TRUE(HasCacheFiles(cache));
    EXPECT_TRUE(fs::is_regular_file(cache / "InstalledPackagesList.json"));

    fs::remove(cache / "GameData/data/Map001.json");
    ASSERT_EQ(scene.Run({"--prebuild"}), 0) << scene.LastOutput();
    EXPECT_TRUE(HasCacheFiles(cache));
    EXPECT_TRUE(scene.GameArguments().empty());
}

TEST(BootstrapperE2E, RebuildReplacesTheWholeCacheWithoutStartingTheGame) {
    GameScene scene;
    const fs::path cache = scene.PermanentCache();
    ASSERT_TRUE(scene.WriteGame(scene.PermanentCacheOptions())) << scene.LastOutput();
    ASSERT_EQ(scene.Run({"--prebuild"}), 0) << scene.LastOutput();
    std::ofstream(cache / "GameData/stray.txt") << "left over";
    ASSERT_EQ(scene.Run({"--rebuild"}), 0) << scene.LastOutput();
    EXPECT_FALSE(fs::exists(cache / "GameData/stray.txt"));
    EXPECT_TRUE(HasCacheFiles(cache));
    EXPECT_TRUE(scene.GameArguments().empty());
}

TEST(BootstrapperE2E, QuickLoadPassesTheNewestSaveSlotAndANormalStartDoesNot) {
    GameScene scene;
    ASSERT_TRUE(scene.WriteGame()) << scene.LastOutput();
    ASSERT_EQ(scene.Run({"--qload"}), 0) << scene.LastOutput();
    Args args = scene.GameArguments();
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(args.back(), "--qload=2");

    fs::remove(scene.Report());
    ASSERT_EQ(scene.Run({"--qload", "--other"}), 0) << scene.LastOutput();
    args = scene.GameArguments();
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(args.back().rfind("--save=", 0), 0u);
}

// Why a box in the language of `locale` cannot be answered and read here (the skip message);
// empty when it can. Every run is English unless a test gives it another language.
std::string WhyNoBoxes(const std::string& locale = "C.UTF-8") {
    const std::string why = WhyNoDesktop();
    return why.empty() ? WhyNoLanguage(locale) : why;
}

// Makes a run started with `env` show its windows on `desktop` and record what its boxes say.
void ShowBoxesOn(const Desktop& desktop, const GameScene& scene, Environment& env) {
    desktop.Use(env);
    scene.WatchBoxes(env);
}

TEST(BootstrapperE2E, SecondInstanceIsRefusedWithABoxWhileTheFirstRuns) {
    if (const std::string why = WhyNoBoxes(); !why.empty()) GTEST_SKIP() << why;
    GameScene scene;
    ASSERT_TRUE(scene.WriteGame()) << scene.LastOutput();
    auto env = scene.Env();
    env["SAMPLE_GAME_HOLD"] = (scene.Root() / "release").string();
    auto first = scene.Start({}, env, "first.out");
    ASSERT_TRUE(WaitUntil([&] { return !scene.GameArguments().empty(); }, kPatience)) << first->Output();
    const std::string firstReport = Read(scene.Report());

    Desktop desktop;
    auto secondEnv = scene.Env();
    secondEnv["SAMPLE_GAME_REPORT"] = (scene.Root() / "second-report.txt").string();
    ShowBoxesOn(desktop, scene, secondEnv);
    auto second = scene.Start({"--cleanup"}, secondEnv, "second.out");
    ASSERT_TRUE(desktop.PressOkOn(*second, kErrorTitle, kPatience)) << second->Output();
    EXPECT_EQ(second->Wait(kPatience), 0) << second->Output();
    EXPECT_EQ(scene.BoxTexts(), Args{"The game is already running."});
    EXPECT_FALSE(fs::exists(scene.Root() / "second-report.txt"));

    // The first instance and its cache are untouched; it ends normally once its game exits.
    const fs::path data = scene.GameArguments().at(0).substr(std::string("--nwapp=").size());
    EXPECT_TRUE(HasCacheFiles(data.parent_path()));
    EXPECT_FALSE(first->Wait(std::chrono::milliseconds(0)).has_value());
    std::ofstream(scene.Root() / "release") << "go";
    EXPECT_EQ(first->Wait(kPatience), 0) << first->Output();
    EXPECT_EQ(Read(scene.Report()), firstReport);
}

// A missing program file, in the player's language: the box's title and text.
struct MissingFileCase {
    const char* locale;
    const char* title;
    const char* text;
};

void PrintTo(const MissingFileCase& c, std::ostream* out) { *out << c.locale; }

class MissingProgramFile : public ::testing::TestWithParam<MissingFileCase> {};

TEST_P(MissingProgramFile, IsShownInThePlayersLanguageAndTheRunEnds) {
    const MissingFileCase& c = GetParam();
    if (const std::string why = WhyNoBoxes(c.locale); !why.empty()) GTEST_SKIP() << why;
    GameScene scene;
    ASSERT_TRUE(scene.WriteGame()) << scene.LastOutput();
    fs::remove(scene.Game() / "BootAssets/SplashImage.png");
    Desktop desktop;
    auto env = scene.Env();
    UseLanguage(env, c.locale);
    ShowBoxesOn(desktop, scene, env);
    auto bootstrapper = scene.Start({}, env);
    // The text first: a box in another language fails here rather than by not being found.
    ASSERT_TRUE(WaitUntil([&] { return !scene.BoxTexts().empty(); }, kPatience)) << bootstrapper->Output();
    ASSERT_EQ(scene.BoxTexts(), Args{c.text});
    ASSERT_TRUE(desktop.PressOkOn(*bootstrapper, c.title, kPatience)) << bootstrapper->Output();
    EXPECT_EQ(bootstrapper->Wait(kPatience), 0) << bootstrapper->Output();
    EXPECT_EQ(scene.BoxTexts(), Args{c.text});
    EXPECT_TRUE(scene.GameArguments().empty());
    EXPECT_TRUE(Tree(scene.Temp()).empty()) << ::testing::PrintToString(Tree(scene.Temp()));
}

// Windows: each case runs where the user's UI language is its own; under Wine that is the host's
// locale when Wine starts the tests (the Windows build runs the Greek case once more with
// LC_ALL=el_GR.UTF-8; the host needs that locale).
INSTANTIATE_TEST_SUITE_P(
    Languages, MissingProgramFile,
    ::testing::Values(
        MissingFileCase{"C.UTF-8", kErrorTitle,
                        "Some files are missing. Please re-install or re-download the game."},
        MissingFileCase{"el_GR.UTF-8", "Αμάν! Συνέβη σφάλμα.",
                        "Μερικά αρχεία λείπουν. Παρακαλώ επανεγκαταστήστε ή κατεβάστε ξανά το παιχνίδι."}),
    [](const ::testing::TestParamInfo<MissingFileCase>& info) {
        return std::string(info.param.locale).substr(0, 2) == "el" ? "Greek" : "English";
    });

TEST(BootstrapperE2E, UndecryptableManifestIsWrittenOutAndShown) {
    if (const std::string why = WhyNoBoxes(); !why.empty()) GTEST_SKIP() << why;
    GameScene scene;
    ASSERT_TRUE(scene.WriteGame()) << scene.LastOutput();
    std::ofstream(scene.Game() / "GameConfig.pmcf", std::ios::trunc | std::ios::binary) << std::string(96, 'x');
    Desktop desktop;
    auto env = scene.Env();
    ShowBoxesOn(desktop, scene, env);
    auto bootstrapper = scene.Start({}, env);
    ASSERT_TRUE(desktop.PressOkOn(*bootstrapper, kErrorTitle, kPatience)) << bootstrapper->Output();
    EXPECT_EQ(bootstrapper->Wait(kPatience), 0) << bootstrapper->Output();
    // The error's kind and message: which reader error it is depends on the bytes. The box says
    // the message alone. (Windows ends the console lines with "\r\n".)
    std::string out = bootstrapper->Output();
    std::erase(out, '\r');
    const std::size_t kind = out.find("bs::");
    ASSERT_NE(kind, std::string::npos) << out;
    EXPECT_TRUE(kind == 0 || out[kind - 1] == '\n') << out;
    const std::size_t message = out.find("Error: ", kind);
    ASSERT_NE(message, std::string::npos) << out;
    const std::string text = out.substr(message + 7, out.find('\n', message) - message - 7);
    EXPECT_FALSE(text.empty()) << out;
    EXPECT_EQ(scene.BoxTexts(), Args{text}) << out;
    EXPECT_TRUE(scene.GameArguments().empty());
}

} // namespace
} // namespace bs::e2e
