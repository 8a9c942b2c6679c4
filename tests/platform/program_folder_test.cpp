/*
 * Checks that the program's path and folder fit together and point to the running test executable,
 * with the file name and separator of each platform.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/program_folder.hpp"

namespace bs::platform {
namespace {

namespace fs = std::filesystem;

TEST(ProgramFolder, IsTheFolderOfThisExecutableEndingInASeparator) {
    const std::string path = ProgramPath();
    const std::string folder = ProgramFolder();
#ifdef _WIN32
    const std::string name = "platform_tests.exe";
    const char separator = '\\';
    EXPECT_TRUE(fs::is_regular_file(path));
#else
    const std::string name = "platform_tests";
    const char separator = '/';
    // Compares the files themselves, not the text of their paths.
    EXPECT_TRUE(fs::equivalent(path, "/proc/self/exe"));
#endif
    EXPECT_EQ(fs::path(path).filename(), name);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), separator);
    // The folder ends in its separator, so a file name can be appended directly.
    EXPECT_EQ(folder + name, path);
    EXPECT_TRUE(fs::is_directory(folder));
}

} // namespace
} // namespace bs::platform
