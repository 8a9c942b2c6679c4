// The file-existence test: files only, followed through links, and never a name ending in a
// separator.
#include <gtest/gtest.h>

#include "platform/input_file.hpp"
#include "scratch_environment.hpp"
#include "test_files.hpp"
#include "test_os.hpp"

namespace bs::platform {
namespace {

class FileExistsTest : public bs::test::ScratchTest {};

TEST_F(FileExistsTest, OnlyAFileByItsExactNameCounts) {
    const auto file = Root() / "home" / "save.dat";
    bs::test::WriteBytes(file, "x");
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(Root() / "home"));                        // a folder
    EXPECT_FALSE(FileExists(Root() / "home" / "missing.dat"));
    EXPECT_FALSE(FileExists(Root() / "nowhere" / "save.dat"));        // no such folder either
    EXPECT_FALSE(FileExists(""));
    for (const char* separator : {"/", "\\"}) {
        // On Windows both are separators; elsewhere "\" is part of a name no file has.
        EXPECT_FALSE(FileExists(file.string() + separator)) << separator;
    }
}

TEST_F(FileExistsTest, ALinkCountsAsWhatItPointsTo) {
    const auto file = Root() / "home" / "target.dat";
    bs::test::WriteBytes(file, "x");
    if (const auto error = bs::test::MakeSymlink(file, Root() / "home" / "link.dat", false)) {
#ifdef _WIN32
        GTEST_SKIP() << "Wine cannot make a usable file link (CreateSymbolicLinkW: " << error.message() << ")";
#else
        FAIL() << error.message();
#endif
    }
    EXPECT_TRUE(FileExists(Root() / "home" / "link.dat"));
    std::filesystem::remove(file);
    EXPECT_FALSE(FileExists(Root() / "home" / "link.dat"));  // a dangling link
}

} // namespace
} // namespace bs::platform
