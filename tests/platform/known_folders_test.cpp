#include <gtest/gtest.h>

#include <filesystem>

#include "platform/known_folders.hpp"
#include "scratch_environment.hpp"

namespace bs::platform {
namespace {

class KnownFoldersTest : public bs::test::ScratchTest {};

#ifdef _WIN32
// Windows: the variables Windows sets at logon, else the system's own answers (GetTempPathW, the
// known-folder ids).
TEST_F(KnownFoldersTest, TempFolderHonoursTmpAndEndsInOneSeparator) {
    Set("TMP", "C:\\some\\where");
    EXPECT_EQ(TempFolder(), "C:\\some\\where\\");
    Set("TMP", "C:\\some\\where\\");
    EXPECT_EQ(TempFolder(), "C:\\some\\where\\");
}

TEST_F(KnownFoldersTest, FoldersAreAbsoluteExistingAndWithoutTrailingSeparator) {
    for (const std::string& folder : {UserProfileFolder(), LocalAppDataFolder(), CommonAppDataFolder()}) {
        SCOPED_TRACE(folder);
        ASSERT_GE(folder.size(), 3u);
        EXPECT_EQ(folder[1], ':');
        EXPECT_NE(folder.back(), '\\');
        EXPECT_TRUE(std::filesystem::is_directory(folder));
    }
    EXPECT_NE(UserProfileFolder(), CommonAppDataFolder());
    EXPECT_EQ(LocalAppDataFolder().rfind(UserProfileFolder(), 0), 0u) << "the local data lies in the profile";
}

TEST_F(KnownFoldersTest, AbsoluteFolderVariablesTakePrecedenceWithoutTrailingSeparators) {
    struct Case { const char* variable; std::string (*folder)(); };
    for (const Case c : {Case{"USERPROFILE", &UserProfileFolder}, Case{"LOCALAPPDATA", &LocalAppDataFolder},
                         Case{"ProgramData", &CommonAppDataFolder}}) {
        SCOPED_TRACE(c.variable);
        Set(c.variable, "D:\\Players\\Ann\\");
        EXPECT_EQ(c.folder(), "D:\\Players\\Ann");
        Set(c.variable, "\\\\server\\share\\profiles");
        EXPECT_EQ(c.folder(), "\\\\server\\share\\profiles");
        Set(c.variable, "D:\\");
        EXPECT_EQ(c.folder(), "D:\\");
        // Not absolute, or unset: the known folder of the system, which is absolute.
        for (const std::optional<std::string>& value : {std::optional<std::string>("relative\\folder"),
                                                       std::optional<std::string>("D:"), std::optional<std::string>()}) {
            Set(c.variable, value);
            const std::string folder = c.folder();
            ASSERT_GE(folder.size(), 3u) << value.value_or("unset");
            EXPECT_EQ(folder.substr(1, 2), ":\\") << value.value_or("unset");
        }
    }
    EXPECT_EQ(RuntimeDataFolder(), LocalAppDataFolder());
}
#else
TEST_F(KnownFoldersTest, TempFolderHonoursTmpdirAndEndsInOneSeparator) {
    Set("TMPDIR", "/some/where");
    EXPECT_EQ(TempFolder(), "/some/where/");
    Set("TMPDIR", "/some/where/");
    EXPECT_EQ(TempFolder(), "/some/where/");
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
    Set("HOME", "relative/home");
    EXPECT_EQ(UserProfileFolder(), home);
}

TEST_F(KnownFoldersTest, LocalAppDataFollowsXdgDataHome) {
    Set("HOME", "/home/player");
    EXPECT_EQ(LocalAppDataFolder(), "/home/player/.local/share");
    Set("XDG_DATA_HOME", "/data/home/");
    EXPECT_EQ(LocalAppDataFolder(), "/data/home");
    Set("XDG_DATA_HOME", "not/absolute");
    EXPECT_EQ(LocalAppDataFolder(), "/home/player/.local/share");
}

TEST_F(KnownFoldersTest, CommonAppDataIsTheFirstAbsoluteXdgDataDir) {
    Set("XDG_DATA_DIRS", std::nullopt);
    EXPECT_EQ(CommonAppDataFolder(), "/usr/local/share");
    Set("XDG_DATA_DIRS", "relative:/opt/games/share/:/usr/share");
    EXPECT_EQ(CommonAppDataFolder(), "/opt/games/share");
    Set("XDG_DATA_DIRS", "::");
    EXPECT_EQ(CommonAppDataFolder(), "/usr/local/share");
}
#endif

} // namespace
} // namespace bs::platform
