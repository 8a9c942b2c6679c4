#include <gtest/gtest.h>

#include <filesystem>

#include "platform/program_folder.hpp"

namespace bs::platform {
namespace {

namespace fs = std::filesystem;

TEST(ProgramFolder, IsTheFolderOfThisExecutableEndingInASeparator) {
    const std::string path = ProgramPath();
    const std::string folder = ProgramFolder();
    EXPECT_TRUE(fs::equivalent(path, "/proc/self/exe"));
    EXPECT_EQ(fs::path(path).filename(), "platform_tests");
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(folder + "platform_tests", path);
    EXPECT_TRUE(fs::is_directory(folder));
}

} // namespace
} // namespace bs::platform
