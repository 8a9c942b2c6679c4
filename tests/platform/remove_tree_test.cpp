#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/errors.hpp"
#include "platform/remove_tree.hpp"
#include "temp_environment.hpp"

namespace bs::platform {
namespace {

namespace fs = std::filesystem;

class RemoveTreeTest : public test::TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        cache_ = root_ / "cache";
        outside_ = root_ / "outside";
        fs::create_directories(cache_ / "GameData" / "deep" / "er");
        fs::create_directories(outside_ / "inner");
        Write(cache_ / "InstalledPackagesList.json");
        Write(cache_ / "GameData" / "deep" / "er" / "file.bin");
        Write(outside_ / "keep.txt");
        Write(outside_ / "inner" / "keep.bin");
    }

    static void Write(const fs::path& path) { std::ofstream(path) << "data"; }

    void ExpectOutsideIntact() const {
        EXPECT_TRUE(fs::is_regular_file(outside_ / "keep.txt"));
        EXPECT_TRUE(fs::is_regular_file(outside_ / "inner" / "keep.bin"));
    }

    fs::path cache_;
    fs::path outside_;
};

TEST_F(RemoveTreeTest, RemovesTheWholeTreeAndReportsWhetherAnythingWasThere) {
    EXPECT_TRUE(RemoveTree(cache_.string()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(cache_)));
    EXPECT_FALSE(RemoveTree(cache_.string()));
    ExpectOutsideIntact();
}

TEST_F(RemoveTreeTest, LinksInsideAreRemovedNotFollowed) {
    fs::create_directory_symlink(outside_, cache_ / "GameData" / "dirlink");
    fs::create_symlink(outside_ / "keep.txt", cache_ / "filelink");
    fs::create_symlink(root_ / "nowhere", cache_ / "dangling");
    EXPECT_TRUE(RemoveTree(cache_.string()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(cache_)));
    ExpectOutsideIntact();
}

TEST_F(RemoveTreeTest, ALinkAtThePathItselfIsRemovedAsALink) {
    const fs::path link = root_ / "link";
    fs::create_directory_symlink(outside_, link);
    EXPECT_TRUE(RemoveTree(link.string() + "/"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    ExpectOutsideIntact();
}

TEST_F(RemoveTreeTest, RemovesReadOnlyFilesFifosAndPlainFiles) {
    const fs::path readOnly = cache_ / "GameData" / "ro.bin";
    Write(readOnly);
    chmod(readOnly.c_str(), 0400);
    ASSERT_EQ(mkfifo((cache_ / "pipe").c_str(), 0600), 0);
    EXPECT_TRUE(RemoveTree(cache_.string()));
    EXPECT_FALSE(fs::exists(cache_));

    EXPECT_TRUE(RemoveTree((outside_ / "keep.txt").string()));
    EXPECT_FALSE(fs::exists(outside_ / "keep.txt"));
    EXPECT_TRUE(fs::is_directory(outside_ / "inner"));
}

// Root may delete anything: CI runs these tests as an unprivileged user (scripts/test-unprivileged.sh).
using RemoveTreeUnprivilegedTest = RemoveTreeTest;

TEST_F(RemoveTreeUnprivilegedTest, AFolderThatCannotBeEmptiedFailsWithItsPath) {
    if (geteuid() == 0) GTEST_SKIP() << "root may delete anything; needs an unprivileged user";
    const fs::path locked = cache_ / "GameData" / "deep";
    chmod(locked.c_str(), 0500);
    try {
        RemoveTree(cache_.string());
        ADD_FAILURE() << "expected an access error";
    } catch (const AccessDeniedError& error) {
        EXPECT_NE(std::string(error.what()).find("deep/er"), std::string::npos) << error.what();
    }
    chmod(locked.c_str(), 0700);
    EXPECT_TRUE(fs::is_directory(locked / "er"));
}

} // namespace
} // namespace bs::platform
