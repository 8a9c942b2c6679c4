// The command line Qt starts with: the program's name alone, and where the environment names no
// platform, the platform options of this build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appearance.hpp"
#include "scratch_environment.hpp"

namespace bs::app {
namespace {

using Line = std::vector<std::string>;

class QtCommandLineTest : public bs::test::ScratchTest {};

TEST_F(QtCommandLineTest, TheProgramNameAndThisBuildsPlatformOptions) {
    Set("QT_QPA_PLATFORM", "offscreen");
    EXPECT_EQ(QtCommandLine("C:\\Games\\bootstrapper.exe"), Line{"C:\\Games\\bootstrapper.exe"});
    Set("QT_QPA_PLATFORM", std::nullopt);
#ifdef _WIN32
    // The FreeType engine keeps the branding font's nine weights in one family.
    EXPECT_EQ(QtCommandLine("bootstrapper"), (Line{"bootstrapper", "-platform", "windows:fontengine=freetype"}));
#else
    EXPECT_EQ(QtCommandLine("bootstrapper"), Line{"bootstrapper"});
#endif
}

} // namespace
} // namespace bs::app
