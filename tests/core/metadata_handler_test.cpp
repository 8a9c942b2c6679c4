/*
 * Checks how the metadata handler loads an encrypted manifest and derives the cache, executable
 * and save paths from it. Most tests skip the file: they change the held manifest in memory and
 * ask the handler again, so each getter must work from the current values instead of remembered
 * ones. The loading tests write real manifest files into a scratch folder first. Expected paths
 * are written with a bar for each separator and converted to the platform's own, so the same
 * checks hold on Windows and Linux.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/errors.hpp"
#include "common/text.hpp"
#include "core/metadata_handler.hpp"
#include "core/utilities_metadata.hpp"
#include "platform/known_folders.hpp"
#include "platform/paths.hpp"
#include "platform/program_folder.hpp"
#include "scratch_environment.hpp"
#include "test_files.hpp"
#include "test_os.hpp"
#include "tools/metadata_writer.hpp"

namespace bs::core {
namespace {

using bs::test::NativeSeparators;
using bs::test::WriteBytes;
namespace fs = std::filesystem;

// Drive letters root paths, and programs end in ".exe": Windows.
const bool kDriveLetters = platform::kNativePathRules.DriveLetterRoots;

class MetadataHandlerTest : public bs::test::ScratchTest {
protected:
    // Asks the handler on every call, because LoadManifest can replace the manifest; a reference
    // kept across a load could refer to the old one.
    data::QuenmarkManifest& M() { return *handler_.Manifest(); }

    // Where a desktop runtime keeps its per-user data in the scratch environment: the local
    // application-data folder on Windows, the profile's ".config" on Linux.
    fs::path RuntimeRoot() const {
#ifdef _WIN32
        return Home() / "AppData" / "Local";
#else
        return Home() / ".config";
#endif
    }

    MetadataHandler handler_;
};

TEST_F(MetadataHandlerTest, MissingManifestKeepsTheDefaultAndATemporaryCache) {
    MetadataHandler handler;  // made after the environment points at the test folders
    EXPECT_EQ(static_cast<int>(handler.LoadManifest((Root() / "GameConfig.pmcf").string())), -1);
    fs::create_directories(Root() / "folder.pmcf");
    // A folder with the manifest's name counts as a missing file, not as a read error.
    EXPECT_EQ(static_cast<int>(handler.LoadManifest((Root() / "folder.pmcf").string())), -1);
    EXPECT_EQ(handler.Manifest()->ManifestVersion, 0);

    const std::string cache = handler.GetCachePath();
    // The temporary path is chosen once for each handler. Were it drawn anew on each call, the
    // cache could be written to one folder and looked for in another.
    EXPECT_EQ(cache, handler.GetCachePath());
    EXPECT_EQ(cache, handler.TempCachePath());
    EXPECT_EQ(handler.GetCacheRoot(), platform::TempFolder());
    // Removing the last part makes the two comparable: "/tmp/" and "/tmp/abcd1234.xyz" both become
    // "/tmp".
    EXPECT_EQ(fs::path(cache).parent_path(), fs::path(platform::TempFolder()).parent_path());
    const std::string name = fs::path(cache).filename().string();
    // Eight characters, a dot and three more. The size is asserted first so that the index below
    // stays within the name.
    ASSERT_EQ(name.size(), 12u);
    EXPECT_EQ(name[8], '.');
    // Only a name has been chosen; asking for the path creates no folder.
    EXPECT_FALSE(fs::exists(cache));
    EXPECT_NE(MetadataHandler().TempCachePath(), cache);
}

// The result tells whether the version is the expected one: 7 gives 1 and 8 gives 0. A manifest
// with another version is still loaded, as the game name shows.
TEST_F(MetadataHandlerTest, LoadsManifestsOfEveryVersionAndReportsThem) {
    const fs::path file = Root() / "GameConfig.pmcf";
    tools::WriteEncryptedManifest(file, R"({"manifestVersion":7,"bootInfo":{"gameName":"Old Game"}})");
    EXPECT_EQ(static_cast<int>(handler_.LoadManifest(file.string())), 1);
    EXPECT_EQ(M().BootInfo->GameName, "Old Game");

    tools::WriteEncryptedManifest(file, R"({"manifestVersion":8,"config":{"useTemporaryCache":false,)"
                                        R"("cacheFolderPath":"Studio/Game"}})");
    EXPECT_EQ(static_cast<int>(handler_.LoadManifest(file.string())), 0);
    EXPECT_EQ(handler_.GetCachePath(),
              (fs::path(platform::CommonAppDataFolder()) / "Studio" / "Game").string());

    // A file that holds only JSON null is no failure. It yields a manifest of defaults, whose
    // version 0 is reported like any other version that does not match.
    tools::WriteEncryptedManifest(file, "null");
    EXPECT_EQ(static_cast<int>(handler_.LoadManifest(file.string())), 1);
    EXPECT_EQ(M().ManifestVersion, 0);
    EXPECT_TRUE(M().Config->UseTemporaryCache);
}

TEST_F(MetadataHandlerTest, ReaderErrorsLeaveTheHeldManifest) {
    // Kept to compare identity: after the failed load the handler must hold this very object, not
    // an equal copy or a fresh default.
    const auto before = handler_.Manifest();
    const fs::path file = Root() / "GameConfig.pmcf";
    tools::WriteRawFile(file, "too short");
    EXPECT_THROW(handler_.LoadManifest(file.string()), Error);
    EXPECT_EQ(handler_.Manifest(), before);
    // The function that reads the file throws when it is missing, while the handler's own
    // LoadManifest answers -1 for the same situation.
    EXPECT_THROW(Utilities::LoadManifestAsync((Root() / "none.pmcf").string()), NotFoundError);
}

// The check is off in one of the four combinations only: a temporary cache without the strict
// setting.
TEST_F(MetadataHandlerTest, CacheCheckIsAlwaysOnForAPermanentCache) {
    struct Case { bool temporary; bool strict; bool expected; };
    for (const Case c : {Case{true, false, false}, Case{true, true, true}, Case{false, false, true},
                         Case{false, true, true}}) {
        M().Config->UseTemporaryCache = c.temporary;
        M().Config->StrictCacheIntegrity = c.strict;
        EXPECT_EQ(handler_.IsCacheCheckEnabled(), c.expected) << c.temporary << c.strict;
    }
}

TEST_F(MetadataHandlerTest, PermanentCacheLiesBelowTheCommonDataFolder) {
    const std::string common = platform::CommonAppDataFolder();
    EXPECT_EQ(PathFromUtf8(common), Root() / "share");  // where the scratch environment points it
    M().Config->UseTemporaryCache = false;
    M().Config->CacheFolderPath = "Studio/Game";
    EXPECT_EQ(handler_.GetCacheRoot(), common);
    // The common data folder has no separator at its end, so the expected text begins with one.
    // The manifest may use either slash, as the next case shows.
    EXPECT_EQ(handler_.GetCachePath(), common + NativeSeparators("|Studio|Game"));
    M().Config->CacheFolderPath = "Studio\\Game";
    EXPECT_EQ(handler_.GetCachePath(), common + NativeSeparators("|Studio|Game"));
    M().Config->CacheFolderPath = "/srv/cache";
    // A rooted path replaces the common data folder instead of being appended to it.
    EXPECT_EQ(handler_.GetCachePath(), NativeSeparators("|srv|cache"));
    M().Config->CacheFolderPath = "D:/Games/Cache";  // a drive roots the path on Windows only
    // On Linux "D:" is an ordinary folder name, so the path is relative and lands below the common
    // data folder.
    EXPECT_EQ(handler_.GetCachePath(), kDriveLetters ? "D:\\Games\\Cache" : common + "/D:/Games/Cache");
}

// The spaces around the password must survive, since a trimmed key would be a different key. An
// absent second value comes back as an empty string.
TEST_F(MetadataHandlerTest, PackageKeysAndSaveNamePartsAreHandedOutUnchanged) {
    M().Config->QuenmarkPassword = " pw ";
    M().Config->PackageIv = std::nullopt;
    EXPECT_EQ(handler_.GetPackageKeys(), (std::array<std::string, 2>{" pw ", ""}));
    M().PlayerServices->SaveFileNameFormat = "file/a";
    M().PlayerServices->SaveFileExtension = "sav";
    EXPECT_EQ(handler_.GetSaveFileNameParts(), (std::array<std::string, 2>{"file/a", "sav"}));
}

// The program folder ends with a separator, unlike the common data folder, so the relative
// location is appended without one.
TEST_F(MetadataHandlerTest, GameExecutableLiesBelowTheProgramFolder) {
    const std::string program = platform::ProgramFolder();
    const std::string exe = platform::kNativePathRules.ExecutableSuffix;  // ".exe" on Windows, always
    EXPECT_EQ(exe, kDriveLetters ? ".exe" : "");
    M().BootInfo->ExeLocation = "bin/Game";
    EXPECT_EQ(handler_.GetGameExecutablePath(), program + NativeSeparators("bin|Game") + exe);
    M().BootInfo->ExeLocation = "bin\\Game";
    EXPECT_EQ(handler_.GetGameExecutablePath(), program + NativeSeparators("bin|Game") + exe);
    M().BootInfo->ExeLocation = "Game.exe";
    // The suffix is added without looking at the name: "Game.exe" becomes "Game.exe.exe" on
    // Windows and stays "Game.exe" on Linux.
    EXPECT_EQ(handler_.GetGameExecutablePath(), program + "Game.exe" + exe);
    M().BootInfo->ExeLocation = "";
    EXPECT_EQ(handler_.GetGameExecutablePath(), program + exe);
    M().BootInfo->ExeLocation = "/opt/Game";
    EXPECT_EQ(handler_.GetGameExecutablePath(), NativeSeparators("|opt|Game") + exe);
    M().BootInfo->ExeLocation = "D:\\Games\\Game";
    // Without drive letters the location is relative, but its backslashes are still turned into
    // slashes.
    EXPECT_EQ(handler_.GetGameExecutablePath(), kDriveLetters ? "D:\\Games\\Game.exe" : program + "D:/Games/Game");
}

// Base 0 starts at the program folder, 1 at the runtime's user data and 2 at the user profile. The
// folder below the profile is used for base 2 only; the two save folder parts follow in every
// case.
TEST_F(MetadataHandlerTest, SaveFolderFollowsItsBase) {
    const std::string program = platform::ProgramFolder();
    const std::string home = platform::UserProfileFolder();
    EXPECT_EQ(PathFromUtf8(home), Home());  // where the scratch environment points it
    // Holding a reference is fine here because no manifest is loaded during this test.
    auto& services = *M().PlayerServices;
    services.UserFolderRelativeLocation = "Documents/Studio";
    services.SaveFolderRelativeLocation = "Game";
    services.SaveStorageFolderLocation = "save";
    M().BootInfo->NwjsFolderId = "game-runtime";

    services.SaveFolderLocationBase = 0;
    EXPECT_EQ(handler_.GetSaveFolder(), program + NativeSeparators("Game|save"));
    services.SaveFolderLocationBase = 2;
    EXPECT_EQ(handler_.GetSaveFolder(), home + NativeSeparators("|Documents|Studio|Game|save"));
    // The base is still 2, so this shows that the flag in the boot information overrides it. It is
    // reset below, or it would hide the remaining bases.
    M().BootInfo->UseBaseFolderForSaves = true;
    EXPECT_EQ(handler_.GetSaveFolder(), program + NativeSeparators("Game|save"));
    M().BootInfo->UseBaseFolderForSaves = false;
    // An unknown base is no error; the result is then a relative path without any root.
    for (const int base : {5, -1}) {
        services.SaveFolderLocationBase = base;
        EXPECT_EQ(handler_.GetSaveFolder(), NativeSeparators("Game|save"));
    }

    const fs::path runtime = RuntimeRoot() / "game-runtime";
    // Checked first, so that the folder found afterwards must have been made by GetSaveFolder. The
    // call creates the runtime's own folder but nothing below it.
    EXPECT_FALSE(fs::exists(runtime));
    services.SaveFolderLocationBase = 1;
    EXPECT_EQ(handler_.GetSaveFolder(), Utf8FromPath(runtime / "User Data" / "Game" / "save"));
    EXPECT_TRUE(fs::is_directory(runtime));
    EXPECT_FALSE(fs::exists(runtime / "User Data"));

    services.SaveFolderLocationBase = 0;
    services.SaveFolderRelativeLocation = "";
    services.SaveStorageFolderLocation = "";
    // With both parts empty the program folder comes back unchanged, including its final
    // separator.
    EXPECT_EQ(handler_.GetSaveFolder(), program);
}

TEST_F(MetadataHandlerTest, RuntimeFolderThatCannotBeCreatedIsAnError) {
    // A file takes the place of the parent folder. The error must name this blocking path, not the
    // longer one that was asked for.
    WriteBytes(RuntimeRoot() / "blocker", "a file where a folder should be");
    M().BootInfo->NwjsFolderId = "blocker/game-runtime";
    EXPECT_THAT([&] { handler_.GetBrowserUserDataRoot(); },
                ::testing::ThrowsMessage<IoError>("Cannot create '" + Utf8FromPath(RuntimeRoot() / "blocker") +
                                                  "' because a file or directory with the same name already exists."));
}

TEST_F(MetadataHandlerTest, NullNestedRecordsAreReportedNotDereferenced) {
    // A manifest file can leave these records null. The cache path and the package keys need the
    // first one, the save folder the second.
    M().Config = nullptr;
    M().PlayerServices = nullptr;
    EXPECT_THROW(handler_.GetCachePath(), InvalidDataError);
    EXPECT_THROW(handler_.GetPackageKeys(), InvalidDataError);
    EXPECT_THROW(handler_.GetSaveFolder(), InvalidDataError);
}

} // namespace
} // namespace bs::core
