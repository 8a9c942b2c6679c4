/*
 * Checks the removal of a file or a whole folder tree, with a true result when something was there
 * and false when nothing was. Each test starts from a cache tree to delete and an outside tree
 * that links point to and that must stay intact. Failures must name the entry that could not be
 * removed. The retrying form repeats the removal for a limited number of tries, which on Windows
 * lets it outlast a file that is briefly held open.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "common/errors.hpp"
#include "platform/remove_tree.hpp"
#include "scratch_environment.hpp"
#include "test_files.hpp"
#include "test_os.hpp"

namespace bs::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

class RemoveTreeTest : public bs::test::ScratchTest {
protected:
    void SetUp() override {
        bs::test::MakeTree(Root(), {{"cache/InstalledPackagesList.json", "data"},
                                    {"cache/GameData/deep/er/file.bin", "data"},
                                    {"outside/keep.txt", "data"},
                                    {"outside/inner/keep.bin", "data"}});
    }

    static void Write(const fs::path& path) { bs::test::WriteBytes(path, "data"); }

    void ExpectOutsideIntact() const {
        EXPECT_TRUE(fs::is_regular_file(outside_ / "keep.txt"));
        EXPECT_TRUE(fs::is_regular_file(outside_ / "inner" / "keep.bin"));
    }

    // A symbolic link, or the test is skipped where the system cannot make one.
    static void Link(const fs::path& target, const fs::path& link, bool folder) {
        // Skipping or failing here returns only from this function, not from the calling test, so
        // tests ask IsSkipped before they go on.
        if (const auto error = bs::test::MakeSymlink(target, link, folder)) {
#ifdef _WIN32
            GTEST_SKIP() << "Wine cannot make this symbolic link (CreateSymbolicLinkW: " << error.message() << ")";
#else
            FAIL() << error.message();
#endif
        }
    }

    // Set while the fixture is constructed, so these paths are ready before SetUp builds the
    // trees.
    const fs::path cache_ = Root() / "cache";
    const fs::path outside_ = Root() / "outside";
};

TEST_F(RemoveTreeTest, RemovesTheWholeTreeAndReportsWhetherAnythingWasThere) {
    EXPECT_TRUE(RemoveTree(cache_.string()));
    // Looks at the entry itself, so even a link with a missing target would count as still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(cache_)));
    EXPECT_FALSE(RemoveTree(cache_.string()));
    ExpectOutsideIntact();
}

TEST_F(RemoveTreeTest, LinksInsideAreRemovedNotFollowed) {
    Link(outside_, cache_ / "GameData" / "dirlink", true);
    Link(outside_ / "keep.txt", cache_ / "filelink", false);
    // To a check that follows links this entry seems not to exist. If it were passed over, its
    // folder would not be empty and could not be removed.
    Link(Root() / "nowhere", cache_ / "dangling", false);
    if (IsSkipped()) return;
    EXPECT_TRUE(RemoveTree(cache_.string()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(cache_)));
    ExpectOutsideIntact();
}

TEST_F(RemoveTreeTest, ALinkAtThePathItselfIsRemovedAsALink) {
    const fs::path link = Root() / "link";
    Link(outside_, link, true);
    if (IsSkipped()) return;
    // With a slash at the end, POSIX resolves the link to its target, so the slash must not reach
    // the system calls or the outside tree would be affected.
    EXPECT_TRUE(RemoveTree(link.string() + "/"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    ExpectOutsideIntact();
}

TEST_F(RemoveTreeTest, RemovesReadOnlyFilesFifosAndPlainFiles) {
    const fs::path readOnly = cache_ / "GameData" / "ro.bin";
    Write(readOnly);
    // On Windows the read-only mark blocks deletion until it is cleared; on POSIX the permissions
    // of the folder decide.
    fs::permissions(readOnly, fs::perms::owner_read);
#ifndef _WIN32
    // Opening a FIFO for reading would block without a writer, so the entry has to be removed
    // without being opened that way.
    ASSERT_EQ(mkfifo((cache_ / "pipe").c_str(), 0600), 0);
#endif
    EXPECT_TRUE(RemoveTree(cache_.string()));
    EXPECT_FALSE(fs::exists(cache_));

    // The path may be a single file; its neighbour in the same folder has to stay.
    EXPECT_TRUE(RemoveTree((outside_ / "keep.txt").string()));
    EXPECT_FALSE(fs::exists(outside_ / "keep.txt"));
    EXPECT_TRUE(fs::is_directory(outside_ / "inner"));
}

TEST_F(RemoveTreeTest, TreesDeeperThanTheOldPathLimitAreRemoved) {
    // Each step adds 41 characters, a separator and 40 letters, until the path has at least 400,
    // well above the old Windows limit of 260.
    fs::path deep = cache_;
    while (deep.native().size() < 400) deep /= std::string(40, 'd');
#ifdef _WIN32
    const fs::path made = L"\\\\?\\" + deep.native(); // the test itself has no long-path manifest
#else
    const fs::path made = deep;
#endif
    fs::create_directories(made);
    Write(made / "file.bin");
    // Gets the ordinary short path without the prefix, so coping with the long paths below it is
    // left to RemoveTree.
    EXPECT_TRUE(RemoveTree(cache_.string()));
    EXPECT_FALSE(fs::exists(cache_));
    ExpectOutsideIntact();
}

#ifdef _WIN32
// Windows: an open file without delete sharing cannot be deleted; RemoveTreeRetrying waits for it.
class HeldFile {
public:
    // Shares reading only, so other programs can read the file but not delete it while this handle
    // is open.
    explicit HeldFile(const fs::path& path)
        : handle_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~HeldFile() { Release(); }
    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }
    // May be called repeatedly: the handle is reset after closing, so the destructor does not
    // close it a second time.
    void Release() {
        if (Held()) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

TEST_F(RemoveTreeTest, AFileHeldOpenFailsWithItsPath) {
    const fs::path file = cache_ / "GameData" / "deep" / "er" / "file.bin";
    HeldFile held(file);
    ASSERT_TRUE(held.Held());
    EXPECT_THAT([&] { RemoveTree(cache_.string()); }, ThrowsMessage<Error>(HasSubstr("file.bin")));
    // The file stays held through all three tries, so the error finally reaches the caller.
    EXPECT_THROW(RemoveTreeRetrying(cache_.string(), 3, std::chrono::milliseconds(10)), Error);
    held.Release();
    // The failed attempts may have removed other parts of the tree, but the rest can still be
    // removed once the file is free.
    EXPECT_TRUE(RemoveTree(cache_.string()));
}

TEST_F(RemoveTreeTest, RetryingWaitsForAFileThatIsReleasedSoon) {
    auto held = std::make_unique<HeldFile>(cache_ / "InstalledPackagesList.json");
    ASSERT_TRUE(held->Held());
    auto release = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        held->Release();
    });
    // Forty tries 50 ms apart cover about two seconds, far more than the 300 ms for which the file
    // is held.
    EXPECT_TRUE(RemoveTreeRetrying(cache_.string(), 40, std::chrono::milliseconds(50)));
    release.get();
    EXPECT_FALSE(fs::exists(cache_));
    ExpectOutsideIntact();
}
#else
TEST_F(RemoveTreeTest, RetryingReportsAMissingTreeAtOnce) {
    // A missing tree is an ordinary result, false, and not a failure that uses up the tries.
    EXPECT_FALSE(RemoveTreeRetrying((Root() / "missing").string(), 3, std::chrono::milliseconds(10)));
}

// Root may delete anything: CI runs these tests as an unprivileged user (scripts/test-unprivileged.sh).
using RemoveTreeUnprivilegedTest = RemoveTreeTest;

TEST_F(RemoveTreeUnprivilegedTest, AFolderThatCannotBeEmptiedFailsWithItsPath) {
    if (geteuid() == 0) GTEST_SKIP() << "root may delete anything; needs an unprivileged user";
    const fs::path locked = cache_ / "GameData" / "deep";
    // Mode 0500 allows listing and entering the folder but not removing its entries. The contents
    // of "er" can still go, but "er" itself cannot, so the message has to end up naming "deep/er".
    chmod(locked.c_str(), 0500);
    EXPECT_THAT([&] { RemoveTree(cache_.string()); }, ThrowsMessage<AccessDeniedError>(HasSubstr("deep/er")));
    // Write permission comes back so that the scratch tree can be deleted afterwards.
    chmod(locked.c_str(), 0700);
    EXPECT_TRUE(fs::is_directory(locked / "er"));
}
#endif

} // namespace
} // namespace bs::platform
