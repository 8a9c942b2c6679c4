/*
 * Checks where the temporary, profile and application data folders are found, and in what form
 * they are returned. Tests change environment variables through the scratch fixture and then call
 * the lookups again, which must reflect the environment as it is at that moment. On POSIX the
 * variables decide, with fallbacks for unset or unusable values; on Windows only the temporary
 * folder follows a variable.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/known_folders.hpp"
#include "scratch_environment.hpp"
#include "test_os.hpp"

namespace bs::platform {
namespace {

class KnownFoldersTest : public bs::test::ScratchTest {};

#ifdef _WIN32
// Windows: the system's own answers (GetTempPathW, which reads TMP; the known-folder ids, which
// no variable of the environment overrides). This program links the system's lookup, not the
// tests' (tests/platform/CMakeLists.txt).
TEST_F(KnownFoldersTest, TempFolderHonoursTmpAndEndsInOneSeparator) {
    Set("TMP", "C:\\some\\where");
    EXPECT_EQ(TempFolder(), "C:\\some\\where\\");
    Set("TMP", "C:\\some\\where\\");
    EXPECT_EQ(TempFolder(), "C:\\some\\where\\");
}

TEST_F(KnownFoldersTest, FoldersAreAbsoluteExistingAndWithoutTrailingSeparator) {
    for (const std::string& folder : {UserProfileFolder(), LocalAppDataFolder(), CommonAppDataFolder()}) {
        SCOPED_TRACE(folder);
        // Stops here on a shorter text, because the checks below index the second character and
        // the last one.
        ASSERT_GE(folder.size(), 3u);
        EXPECT_EQ(folder[1], ':');
        EXPECT_NE(folder.back(), '\\');
        EXPECT_TRUE(std::filesystem::is_directory(folder));
    }
    EXPECT_NE(UserProfileFolder(), CommonAppDataFolder());
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the profile is a prefix.
    EXPECT_EQ(LocalAppDataFolder().rfind(UserProfileFolder(), 0), 0u) << "the local data lies in the profile";
}

TEST_F(KnownFoldersTest, VariablesOfTheEnvironmentDoNotMoveTheKnownFolders) {
    // The scratch environment has pointed USERPROFILE, LOCALAPPDATA and ProgramData into its root;
    // a parent process could do the same. The known folders stay where the system keeps them.
    const std::filesystem::path elsewhere = Root() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    struct Case { const char* variable; std::string (*folder)(); };
    for (const Case c : {Case{"USERPROFILE", &UserProfileFolder}, Case{"LOCALAPPDATA", &LocalAppDataFolder},
                         Case{"ProgramData", &CommonAppDataFolder}}) {
        SCOPED_TRACE(c.variable);
        const std::optional<std::string> named = bs::test::GetEnv(c.variable);
        ASSERT_TRUE(named.has_value());
        const std::string system = c.folder();
        // Shows first that the variable really names another folder; otherwise the unchanged
        // answers below would prove nothing. An existing folder and then no variable at all are
        // tried after it.
        EXPECT_NE(system, *named);
        Set(c.variable, elsewhere.string());
        EXPECT_EQ(c.folder(), system);
        Set(c.variable, std::nullopt);
        EXPECT_EQ(c.folder(), system);
    }
    EXPECT_EQ(RuntimeDataFolder(), LocalAppDataFolder());
}
#else
TEST_F(KnownFoldersTest, TempFolderHonoursTmpdirAndEndsInOneSeparator) {
    Set("TMPDIR", "/some/where");
    EXPECT_EQ(TempFolder(), "/some/where/");
    Set("TMPDIR", "/some/where/");
    EXPECT_EQ(TempFolder(), "/some/where/");
    // An empty value counts as unset. Taken literally, it would turn into "/", the root folder.
    Set("TMPDIR", "");
    EXPECT_EQ(TempFolder(), "/tmp/");
    Set("TMPDIR", std::nullopt);
    EXPECT_EQ(TempFolder(), "/tmp/");
}

TEST_F(KnownFoldersTest, ProfileIsHomeWithoutTrailingSeparator) {
    Set("HOME", "/home/player/");
    EXPECT_EQ(UserProfileFolder(), "/home/player");
}

TEST_F(KnownFoldersTest, ProfileFallsBackToThePasswordDatabase) {
    Set("HOME", std::nullopt);
    const std::string home = UserProfileFolder();
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(home[0], '/');
    // A relative HOME is ignored like a missing one, so the answer must equal the fallback just
    // read.
    Set("HOME", "relative/home");
    EXPECT_EQ(UserProfileFolder(), home);
}

TEST_F(KnownFoldersTest, LocalAppDataFollowsXdgDataHome) {
    Set("HOME", "/home/player");
    // Holds only while no absolute XDG_DATA_HOME is in force at the start of the test. The
    // relative value further down brings back this same default.
    EXPECT_EQ(LocalAppDataFolder(), "/home/player/.local/share");
    Set("XDG_DATA_HOME", "/data/home/");
    EXPECT_EQ(LocalAppDataFolder(), "/data/home");
    Set("XDG_DATA_HOME", "not/absolute");
    EXPECT_EQ(LocalAppDataFolder(), "/home/player/.local/share");
}

TEST_F(KnownFoldersTest, CommonAppDataIsTheFirstAbsoluteXdgDataDir) {
    Set("XDG_DATA_DIRS", std::nullopt);
    EXPECT_EQ(CommonAppDataFolder(), "/usr/local/share");
    // Entries are tried from left to right: "relative" is passed over, "/opt/games/share/" is
    // taken without its last slash, and "/usr/share" no longer matters. A list of nothing but
    // separators has no usable entry and gives the default.
    Set("XDG_DATA_DIRS", "relative:/opt/games/share/:/usr/share");
    EXPECT_EQ(CommonAppDataFolder(), "/opt/games/share");
    Set("XDG_DATA_DIRS", "::");
    EXPECT_EQ(CommonAppDataFolder(), "/usr/local/share");
}
#endif

} // namespace
} // namespace bs::platform
