#include <gtest/gtest.h>

#include "core/package_manager.hpp"
#include "platform/known_folders.hpp"
#include "scratch_environment.hpp"
#include "services_test_support.hpp"
#include "test_files.hpp"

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
    void Fill(const fs::path& folder, bool withList, bool withForeign = true) {
        WriteBytes(folder / "GameData" / "www" / "a.js", "a");
        if (withList) WriteBytes(folder / kList, "{}");
        if (withForeign) WriteBytes(folder / "foreign" / "data.txt", "someone else's");
        fs::create_directory_symlink(outside_, folder / "GameData" / "link-to-folder");
        fs::create_symlink(outside_ / "precious.txt", folder / "GameData" / "link-to-file");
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
    const fs::path cache = configured.empty() ? common : (common / configured).lexically_normal();
    Fill(cache, GetParam().withList);
    Permanent(configured, cache)->DeleteCache();
    EXPECT_TRUE(fs::exists(cache));
    EXPECT_FALSE(fs::exists(cache / "GameData"));
    EXPECT_FALSE(fs::exists(cache / kList));
    EXPECT_EQ(ReadBytes(cache / "foreign" / "data.txt"), "someone else's");
    ExpectOutsideUntouched();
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

TEST_F(DeleteCacheTest, LinkAsCacheFolderIsRemovedAsALink) {
    const fs::path link = Root() / "tmp" / "cache-link";
    fs::create_directory_symlink(outside_, link);
    metadata_->cachePath = link.string();
    std::make_unique<PackageManager>(metadata_)->DeleteCache();
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    ExpectOutsideUntouched();
}

} // namespace
} // namespace bs::core
