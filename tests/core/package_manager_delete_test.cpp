#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.hpp"
#include "core/package_manager.hpp"
#include "platform/known_folders.hpp"
#include "platform/paths.hpp"
#include "scratch_environment.hpp"
#include "services_test_support.hpp"
#include "test_files.hpp"
#include "test_os.hpp"

namespace bs::core {
namespace {

using bs::test::ReadBytes;
using bs::test::WriteBytes;
using testing::FakeMetadataHandler;
namespace fs = std::filesystem;

constexpr const char* kList = "InstalledPackagesList.json";

class DeleteCacheTest : public bs::test::ScratchTest {
protected:
    void SetUp() override {
        metadata_ = std::make_shared<FakeMetadataHandler>();
        outside_ = Root() / "outside";
        WriteBytes(outside_ / "precious.txt", "keep me");
    }

    // A cache folder holding game data, our list, a foreign file and links that point outside.
    void Fill(const fs::path& folder, bool withList, bool withForeign = true, bool withLinks = true) {
        WriteBytes(folder / "GameData" / "www" / "a.js", "a");
        if (withList) WriteBytes(folder / kList, "{}");
        if (withForeign) WriteBytes(folder / "foreign" / "data.txt", "someone else's");
        if (!withLinks) return;
        Link(outside_, folder / "GameData" / "link-to-folder", true);
        Link(outside_ / "precious.txt", folder / "GameData" / "link-to-file", false);
    }

    // Makes a link; where links cannot be made (Windows without the right, Wine), the test runs
    // without it and ends as skipped, saying so.
    bool Link(const fs::path& target, const fs::path& link, bool folder) {
        const std::error_code error = bs::test::MakeSymlink(target, link, folder);
        if (!error) return true;
#ifdef _WIN32
        linkError_ = error;
#else
        ADD_FAILURE() << "cannot make the link " << link << ": " << error.message();
#endif
        return false;
    }

    void TearDown() override {
        if (linkError_ && !HasFailure())
            GTEST_SKIP() << "the link cases did not run: no symbolic link can be made here (CreateSymbolicLinkW: "
                         << linkError_.message() << "; Wine makes none)";
    }

    std::unique_ptr<PackageManager> Permanent(const std::string& configured, const fs::path& folder) {
        metadata_->manifest->Config->UseTemporaryCache = false;
        metadata_->manifest->Config->CacheFolderPath = configured;
        metadata_->cachePath = folder.string();
        return std::make_unique<PackageManager>(metadata_);
    }

    void ExpectOutsideUntouched() {
        EXPECT_EQ(ReadBytes(outside_ / "precious.txt"), "keep me");
    }

    std::shared_ptr<FakeMetadataHandler> metadata_;
    fs::path outside_;
    std::error_code linkError_;
};

TEST_F(DeleteCacheTest, TemporaryCacheGoesWholeWithoutFollowingLinks) {
    const fs::path cache = Root() / "tmp" / "abcdefgh.ijk";
    Fill(cache, false);
    metadata_->cachePath = cache.string();
    const auto manager = std::make_unique<PackageManager>(metadata_);
    manager->DeleteCache();
    EXPECT_FALSE(fs::exists(cache));
    ExpectOutsideUntouched();
    EXPECT_NO_THROW(manager->DeleteCache());
}

TEST_F(DeleteCacheTest, PermanentCacheOfItsOwnGoesWhole) {
    const fs::path cache = fs::path(platform::CommonAppDataFolder()) / "Studio" / "Game";
    for (const bool withList : {true, false}) {
        Fill(cache, withList, false);
        Permanent("Studio/Game", cache)->DeleteCache();
        EXPECT_FALSE(fs::exists(cache));
        EXPECT_TRUE(fs::exists(cache.parent_path()));
        ExpectOutsideUntouched();
    }
}

struct SharedFolderCase {
    const char* name;
    const char* configured;
    bool withList;
};

// Names the case in test names and failure messages.
void PrintTo(const SharedFolderCase& c, std::ostream* out) { *out << c.name; }

class SharedFolder : public DeleteCacheTest, public ::testing::WithParamInterface<SharedFolderCase> {};

// Folders that hold other data, or may be shared, keep everything but the game data and our list.
TEST_P(SharedFolder, KeepsWhatTheBootstrapperDidNotWrite) {
    const fs::path common = platform::CommonAppDataFolder();
    const std::string configured = GetParam().configured;
    const fs::path path = configured.empty() ? common : (common / configured).lexically_normal();
    fs::path cache = path;  // the folder the path names
#ifdef _WIN32
    if (cache.filename() == " ") cache = cache.parent_path();  // Windows drops a name's last spaces
#endif
    Fill(cache, GetParam().withList);
    Permanent(configured, path)->DeleteCache();
    EXPECT_TRUE(fs::exists(cache));
    EXPECT_EQ(ReadBytes(cache / "foreign" / "data.txt"), "someone else's");
    ExpectOutsideUntouched();
#ifdef _WIN32
    // A name ending in a space is the folder before it to some Windows calls and a folder of its
    // own to the long-path ones, so which game data a blank path names is not defined there.
    if (IsBlank(configured) && !configured.empty()) return;
#endif
    EXPECT_FALSE(fs::exists(cache / "GameData"));
    EXPECT_FALSE(fs::exists(cache / kList));
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedFolder,
                         ::testing::Values(SharedFolderCase{"EmptyPath", "", true},
                                           SharedFolderCase{"BlankPath", " ", true},
                                           SharedFolderCase{"CommonFolderItself", ".", true},
                                           SharedFolderCase{"AboveCommonFolder", "..", true},
                                           SharedFolderCase{"NoListOfOurs", "Studio/Game", false},
                                           SharedFolderCase{"OtherDataBesideOurs", "Studio/Game", true},
                                           SharedFolderCase{"ElsewhereWithOtherData", "../elsewhere", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The common folder itself, however the manifest spells it, is never deleted, even when only the
// bootstrapper's data was in it (names differing only in case are one folder on Windows).
TEST_F(DeleteCacheTest, TheCommonFolderStaysHoweverItIsSpelt) {
    const fs::path common = platform::CommonAppDataFolder();
    std::vector<std::string> spellings{".", "../share", "./"};
    if (platform::kNativePathRules.CaseInsensitiveNames) spellings.insert(spellings.end(), {"../SHARE", "../Share/"});
    for (const std::string& spelling : spellings) {
        SCOPED_TRACE(spelling);
        Fill(common, true, false, false);
        Permanent(spelling, common / spelling)->DeleteCache();
        EXPECT_TRUE(fs::is_directory(common));
        EXPECT_FALSE(fs::exists(common / "GameData"));
        EXPECT_FALSE(fs::exists(common / kList));
    }
}

TEST_F(DeleteCacheTest, LinkAsCacheFolderIsRemovedAsALink) {
    const fs::path link = Root() / "tmp" / "cache-link";
    if (!Link(outside_, link, true)) return;
    metadata_->cachePath = link.string();
    std::make_unique<PackageManager>(metadata_)->DeleteCache();
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    ExpectOutsideUntouched();
}

} // namespace
} // namespace bs::core
