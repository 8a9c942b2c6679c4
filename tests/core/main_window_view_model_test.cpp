// The view model's display properties, its notifications and the loading of the splash picture
// and icon, without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/app_resources.hpp"
#include "core/main_window_view_model.hpp"
#include "scratch_environment.hpp"
#include "test_files.hpp"
#include "ui_fakes.hpp"

namespace bs::core {
namespace {

namespace fs = std::filesystem;

using bs::test::FakeHost;
using bs::test::FakeImageLoader;
using bs::test::TagOf;

// Gives each test a program folder with an empty BootAssets folder. The tests construct the view
// model themselves, because the language and the picture files must be in place before its
// constructor reads them.
class ViewModelTest : public bs::test::ScratchTest {
protected:
    void SetUp() override {
        // The default title depends on the language, so a known one is set first. A skip in SetUp
        // also keeps the test body from running.
        if (!SetUiLanguage("en-US")) GTEST_SKIP() << bs::test::kNoUiLanguage;
        host.programFolder = Root() / "game";
        fs::create_directories(host.programFolder / "BootAssets");
    }
    FakeHost host;
    FakeImageLoader images;  // a file decodes when its first line is "ok"
};

TEST_F(ViewModelTest, ConstructionSetsTheDefaults) {
    MainWindowViewModel vm(host, images);
    EXPECT_EQ(vm.WindowDecoration(), WindowDecorations::Full);
    // An assertion, because the next check dereferences the pointer. That check compares whole
    // vectors, so the order of the levels counts too.
    ASSERT_NE(vm.TransparencyLevels(), nullptr);
    EXPECT_EQ(*vm.TransparencyLevels(),
              (std::vector{WindowTransparencyLevel::Mica, WindowTransparencyLevel::AcrylicBlur,
                           WindowTransparencyLevel::Blur}));
    EXPECT_EQ(vm.MessageString(), "");
    EXPECT_FALSE(vm.IsStatusIndeterminate());
    EXPECT_TRUE(vm.IsWindowVisible());
    EXPECT_EQ(vm.WindowTitle(), "Starting up the game...");
    EXPECT_TRUE(vm.ShowSplashImage());
    EXPECT_EQ(vm.StackVAlignment(), VerticalAlignment::Bottom);
    EXPECT_EQ(TagOf(vm.SplashImage()), "none");
    // Without any files there is no picture but still an icon: the default one takes the place of
    // a missing SplashIcon.ico.
    EXPECT_EQ(TagOf(vm.SplashIcon()), "default");
    EXPECT_EQ(vm.MetadataHandler, nullptr);
    EXPECT_EQ(vm.PackageManager, nullptr);
    EXPECT_EQ(vm.InstanceMutex, nullptr);
}

TEST_F(ViewModelTest, DefaultTitleFollowsTheUiLanguageAtConstruction) {
    // Replaces the English that SetUp chose, before the view model exists, since the title is
    // taken during construction.
    if (!SetUiLanguage("el-GR")) GTEST_SKIP() << bs::test::kNoUiLanguage;
    MainWindowViewModel greek(host, images);
    EXPECT_EQ(greek.WindowTitle(), "Ξεκινάει το παιχνίδι...");
}

// One set of files and the tags of the picture and icon that must result; "none" means no picture
// and "default" the default icon.
struct SplashCase {
    const char* name;
    std::vector<bs::test::TreeEntry> files;  // in BootAssets
    std::string expectedImage;
    std::string expectedIcon;
};

// Names the case in test names and failure messages.
void PrintTo(const SplashCase& c, std::ostream* out) { *out << c.name; }

// ViewModelTest already is a test class, so the parameter comes in through the interface alone.
class SplashAssetsTest : public ViewModelTest, public ::testing::WithParamInterface<SplashCase> {};

TEST_P(SplashAssetsTest, PicksThePictureAndIcon) {
    // The files must exist before the next line, which loads them.
    bs::test::MakeTree(host.programFolder / "BootAssets", GetParam().files);
    MainWindowViewModel vm(host, images);
    EXPECT_EQ(TagOf(vm.SplashImage()), GetParam().expectedImage);
    EXPECT_EQ(TagOf(vm.SplashIcon()), GetParam().expectedIcon);
}

// The webp file is looked for first and hides the png even when it is junk, while a folder of that
// name does not count as a file and lets the png through. Entries that end in a slash are such
// folders. For the icon, junk and a folder both lead to the default.
INSTANTIATE_TEST_SUITE_P(
    Assets, SplashAssetsTest,
    ::testing::Values(
        SplashCase{"Nothing", {}, "none", "default"},
        SplashCase{"PngOnly", {{"SplashImage.png", "ok"}}, "SplashImage.png", "default"},
        SplashCase{"WebpOnly", {{"SplashImage.webp", "ok"}}, "SplashImage.webp", "default"},
        SplashCase{"WebpWinsOverPng", {{"SplashImage.webp", "ok"}, {"SplashImage.png", "ok"}},
                   "SplashImage.webp", "default"},
        // Only existence chooses the file; a picture that does not decode means no picture.
        SplashCase{"BrokenWebpBesidePng", {{"SplashImage.webp", "junk"}, {"SplashImage.png", "ok"}},
                   "none", "default"},
        SplashCase{"BrokenPng", {{"SplashImage.png", "junk"}}, "none", "default"},
        SplashCase{"FolderNamedLikeThePicture", {{"SplashImage.webp/", ""}, {"SplashImage.png", "ok"}},
                   "SplashImage.png", "default"},
        SplashCase{"OwnIcon", {{"SplashIcon.ico", "ok"}}, "none", "SplashIcon.ico"},
        SplashCase{"BrokenIcon", {{"SplashIcon.ico", "junk"}}, "none", "default"},
        SplashCase{"FolderNamedLikeTheIcon", {{"SplashIcon.ico/", ""}}, "none", "default"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewModelTest, MissingBootAssetsFolderMeansNoPictureAndTheDefaultIcon) {
    // SetUp made the folder, so it is removed again. Construction must cope with the missing
    // folder without an exception.
    fs::remove_all(host.programFolder / "BootAssets");
    MainWindowViewModel vm(host, images);
    EXPECT_EQ(vm.SplashImage(), nullptr);
    EXPECT_EQ(TagOf(vm.SplashIcon()), "default");
}

} // namespace
} // namespace bs::core
