// The file-existence test: files only, followed through links, and never a name ending in a
// separator.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/input_file.hpp"
#include "temp_environment.hpp"

namespace bs::platform {
namespace {

class FileExistsTest : public test::TempEnvironment {};

TEST_F(FileExistsTest, OnlyAFileByItsExactNameCounts) {
    const auto file = root_ / "home" / "save.dat";
    std::ofstream(file) << "x";
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(root_ / "home"));                        // a folder
    EXPECT_FALSE(FileExists(root_ / "home" / "missing.dat"));
    EXPECT_FALSE(FileExists(root_ / "nowhere" / "save.dat"));        // no such folder either
    EXPECT_FALSE(FileExists(""));
    for (const char* separator : {"/", "\\"}) {
        // On Windows both are separators; elsewhere "\" is part of a name no file has.
        EXPECT_FALSE(FileExists(file.string() + separator)) << separator;
    }
}

TEST_F(FileExistsTest, ALinkCountsAsWhatItPointsTo) {
    const auto file = root_ / "home" / "target.dat";
    std::ofstream(file) << "x";
    if (const auto error = bs::test::MakeSymlink(file, root_ / "home" / "link.dat", false)) {
#ifdef _WIN32
        GTEST_SKIP() << "Wine cannot make a usable file link (CreateSymbolicLinkW: " << error.message() << ")";
#else
        FAIL() << error.message();
#endif
    }
    EXPECT_TRUE(FileExists(root_ / "home" / "link.dat"));
    std::filesystem::remove(file);
    EXPECT_FALSE(FileExists(root_ / "home" / "link.dat"));  // a dangling link
}

} // namespace
} // namespace bs::platform
