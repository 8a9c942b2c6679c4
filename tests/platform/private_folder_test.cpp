/*
 * Checks that a newly made folder is open to its user alone, independent of the parent's access
 * rules on Windows or the umask on POSIX. Missing parents are created, and a folder that already
 * exists is kept. Anything else at the path, including a link to a folder, raises an error. The
 * POSIX tests read the mode bits directly, while the Windows tests ask a helper about the access
 * rules.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>

#include "common/errors.hpp"
#include "platform/folder.hpp"
#include "scratch_environment.hpp"
#include "test_os.hpp"

namespace bs::platform {
namespace {

namespace fs = std::filesystem;

class PrivateFolderTest : public bs::test::ScratchTest {};

#ifdef _WIN32
// Windows: the folder gets access rules of its own, whatever its parent allows others.
TEST_F(PrivateFolderTest, OnlyTheUserMayReadWriteOrEnterWhateverTheParentAllows) {
    const fs::path folder = Root() / "tmp" / "abcdefgh.ijk";
    CreatePrivateFolder(folder.string());
    ASSERT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(bs::test::IsPrivateToUser(folder))
        << "the parent is " << (bs::test::IsPrivateToUser(folder.parent_path()) ? "" : "not ") << "private";
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // next check.
    std::ofstream(folder / "data") << "x";  // the user itself may write there
    EXPECT_TRUE(fs::exists(folder / "data"));
}

TEST_F(PrivateFolderTest, MissingParentsAreMadeAndAnExistingFolderStays) {
    // The path ends in a slash, so its last component is empty; the checks below use the same path
    // without it.
    const fs::path folder = Root() / "tmp" / "a" / "b" / "cache/";
    CreatePrivateFolder(folder.string());
    EXPECT_TRUE(fs::is_directory(Root() / "tmp" / "a" / "b" / "cache"));
    EXPECT_TRUE(bs::test::IsPrivateToUser(Root() / "tmp" / "a" / "b" / "cache"));
    std::ofstream(Root() / "tmp" / "a" / "b" / "cache" / "kept") << "x";
    CreatePrivateFolder(folder.string());
    // The file survives the second call, so the folder was neither emptied nor made anew.
    EXPECT_TRUE(fs::exists(Root() / "tmp" / "a" / "b" / "cache" / "kept"));
}
#else
// Uses lstat, so a link would be judged itself and not its target. The mask drops the file type
// and keeps the permission and special bits.
mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST_F(PrivateFolderTest, OnlyTheOwnerMayReadWriteOrEnterWhateverTheUmask) {
    // A umask of 0 removes no bits, so the 0700 below can only come from the call itself. The old
    // value returns before the first ASSERT, which could leave the test early with the whole
    // process still changed.
    const mode_t previous = umask(0);
    const fs::path folder = Root() / "tmp" / "abcdefgh.ijk";
    CreatePrivateFolder(folder.string());
    umask(previous);
    ASSERT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(ModeOf(folder), 0700u);
}

TEST_F(PrivateFolderTest, MissingParentsAreMadeAndAnExistingFolderStaysAsItIs) {
    const fs::path folder = Root() / "tmp" / "a" / "b" / "cache/";
    CreatePrivateFolder(folder.string());
    EXPECT_EQ(ModeOf(Root() / "tmp" / "a" / "b" / "cache"), 0700u);
    fs::create_directory(Root() / "tmp" / "shared");
    chmod((Root() / "tmp" / "shared").c_str(), 0755);
    CreatePrivateFolder((Root() / "tmp" / "shared").string());
    // An existing folder keeps its 0755; the call does not tighten it to 0700.
    EXPECT_EQ(ModeOf(Root() / "tmp" / "shared"), 0755u);
}
#endif

TEST_F(PrivateFolderTest, AFileOrALinkInTheWayIsRefused) {
    std::ofstream(Root() / "tmp" / "file") << "x";
    EXPECT_THROW(CreatePrivateFolder((Root() / "tmp" / "file").string()), IoError);
    fs::create_directory(Root() / "elsewhere");
    if (const auto error = bs::test::MakeSymlink(Root() / "elsewhere", Root() / "tmp" / "link", true)) {
#ifdef _WIN32
        GTEST_SKIP() << "Wine cannot make a usable folder link (CreateSymbolicLinkW: " << error.message() << ")";
#else
        FAIL() << error.message();
#endif
    }
    // The link leads to a real folder, so a check that followed links would wrongly accept it.
    EXPECT_THROW(CreatePrivateFolder((Root() / "tmp" / "link").string()), IoError);
}

} // namespace
} // namespace bs::platform
