#include <gtest/gtest.h>

#include "platform/known_folders.hpp"
#include "temp_environment.hpp"

namespace bs::platform {
namespace {

class KnownFoldersTest : public test::TempEnvironment {};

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
    EXPECT_EQ(CommonAppDataFolder(), "/usr/local/share");
    Set("XDG_DATA_DIRS", "relative:/opt/games/share/:/usr/share");
    EXPECT_EQ(CommonAppDataFolder(), "/opt/games/share");
    Set("XDG_DATA_DIRS", "::");
    EXPECT_EQ(CommonAppDataFolder(), "/usr/local/share");
}

} // namespace
} // namespace bs::platform
