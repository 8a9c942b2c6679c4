// Decoding of the splash picture and window icons, and the view model's choice between them with
// the real decoders.
#include <gtest/gtest.h>

#include <QImageWriter>

#include "core/main_window_view_model.hpp"
#include "qt_image_loader.hpp"
#include "qt_test_support.hpp"
#include "qt_ui_dispatcher.hpp"
#include "test_files.hpp"
#include "ui_fakes.hpp"

namespace bs::app {
namespace {

namespace fs = std::filesystem;

// Writes picture files into a scratch BootAssets folder and checks what the Qt decoders make of
// them, first directly through the loader, then through the view model that picks the splash
// picture and icon. SetUp has to set the host's program folder before a test writes a file, since
// the asset paths are built from it. The tests recognise a decoded picture by its size.
class ImagesTest : public testing::AppTest {
protected:
    void SetUp() override {
        host.programFolder = Root() / "game";
        fs::create_directories(assets());
    }
    fs::path assets() const { return host.programFolder / "BootAssets"; }
    void Save(const char* name, int width, int height) {
        // The name's suffix selects the format. A failed assertion here ends only this helper, not
        // the test that called it.
        ASSERT_TRUE(testing::GradientPicture(width, height).save(QString::fromStdString((assets() / name).string())))
            << name;
    }
    void Junk(const char* name) { bs::test::WriteBytes(assets() / name, "not a picture"); }

    QtUiDispatcher dispatcher;
    // Built from the dispatcher, so it must stay declared after it.
    bs::test::FakeHost host{dispatcher};
    QtImageLoader loader;
};

TEST_F(ImagesTest, PngAndWebpDecodeAtTheirOwnSize) {
    // Without Qt's WebP plugin Save could not write b.webp; this stops the test with the real
    // cause.
    ASSERT_TRUE(QImageWriter::supportedImageFormats().contains("webp"));
    Save("a.png", 321, 123);
    Save("b.webp", 200, 100);
    EXPECT_EQ(PixmapOf(loader.LoadBitmap(assets() / "a.png").get()).size(), QSize(321, 123));
    EXPECT_EQ(PixmapOf(loader.LoadBitmap(assets() / "b.webp").get()).size(), QSize(200, 100));
}

TEST_F(ImagesTest, UndecodableOrMissingFilesGiveNothing) {
    Junk("bad.webp");
    Junk("bad.ico");
    EXPECT_EQ(loader.LoadBitmap(assets() / "bad.webp"), nullptr);
    EXPECT_EQ(loader.LoadBitmap(assets() / "missing.png"), nullptr);
    EXPECT_EQ(loader.LoadIcon(assets() / "bad.ico"), nullptr);
    EXPECT_EQ(loader.LoadIcon(assets() / "missing.ico"), nullptr);
}

TEST_F(ImagesTest, IconFileAndDefaultIconDecode) {
    Save("SplashIcon.ico", 48, 48);
    // The QIcon is a copy that shares its data, so it stays usable after the temporary returned by
    // the loader is gone.
    QIcon own = IconOf(loader.LoadIcon(assets() / "SplashIcon.ico").get());
    ASSERT_FALSE(own.isNull());
    EXPECT_TRUE(own.availableSizes().contains(QSize(48, 48)));

    QIcon builtIn = IconOf(loader.DefaultIcon().get());
    ASSERT_FALSE(builtIn.isNull());
    for (int edge : {16, 32, 48, 64, 128, 256})
        EXPECT_TRUE(builtIn.availableSizes().contains(QSize(edge, edge))) << edge;
    const QImage big = builtIn.pixmap(QSize(256, 256)).toImage();
    EXPECT_EQ(qAlpha(big.pixel(0, 0)), 0);        // rounded corner: transparent
    EXPECT_EQ(qAlpha(big.pixel(128, 200)), 255);  // body: opaque
}

// The two pictures differ in size, so 320x200 shows that the WebP was taken and not the PNG.
TEST_F(ImagesTest, ViewModelPrefersWebpAndFallsBackWhenItCannotBeDecoded) {
    Save("SplashImage.webp", 320, 200);
    Save("SplashImage.png", 300, 100);
    {
        core::MainWindowViewModel vm(host, loader);
        EXPECT_EQ(PixmapOf(vm.SplashImage().get()).size(), QSize(320, 200));
    }
    // The good PNG is still in the folder, yet no picture is expected below: a WebP that cannot be
    // decoded does not make the view model try the PNG. The icon does fall back.
    Junk("SplashImage.webp");
    Junk("SplashIcon.ico");
    core::MainWindowViewModel vm(host, loader);
    EXPECT_EQ(vm.SplashImage(), nullptr);  // the plain layout follows
    EXPECT_FALSE(IconOf(vm.SplashIcon().get()).isNull());  // the built-in icon
    EXPECT_TRUE(IconOf(vm.SplashIcon().get()).availableSizes().contains(QSize(256, 256)));
}

} // namespace
} // namespace bs::app
