// Shows the window in one layout on a real X display, grabs what the screen shows there and checks
// it: the expected size and not blank. "box" shows an error box with a path 250 characters deep
// instead and checks that the box lies on the screen with all of its text laid out inside it.
// Usage: app_screenshot splash|plain|box <output.png>
// Exit code 0 when the screenshot passes, 1 otherwise.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "appearance.hpp"
#include "box_text.hpp"
#include "core/main_window_view_model.hpp"
#include "main_window.hpp"
#include "qt_dialog_service.hpp"
#include "qt_image_loader.hpp"
#include "qt_test_support.hpp"
#include "qt_ui_dispatcher.hpp"
#include "ui_fakes.hpp"

namespace {

int Fail(const char* what) {
    std::fprintf(stderr, "screenshot: %s\n", what);
    return 1;
}

void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Shows the error box, grabs it once it is on the screen, and checks its text.
int BoxScreenshot(const char* output) {
    std::string path = "C:";
    for (int folder = 0; path.size() < 250; ++folder) path += "\\Folder" + std::to_string(1000 + folder);
    const std::string message = "The file \"" + path.substr(0, 250) + "\\Game.exe\" is missing.";
    const char* failure = "no box appeared";
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->windowHandle() || !box->windowHandle()->isExposed()) return;
        poll.stop();
        Wait(300);  // let the display draw the box
        const QRect area = box->frameGeometry();
        const QImage shot = box->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        const auto* text = box->findChild<bs::app::BoxText*>();
        QString shown;
        bool fits = text != nullptr && QRect(QPoint(0, 0), box->size()).contains(QRect(text->mapTo(box, QPoint(0, 0)), text->size()));
        if (text != nullptr)
            for (const bs::app::BoxText::Line& line : text->Lines()) {
                shown += line.text;
                fits = fits && line.width <= text->width();
            }
        std::printf("screenshot: box %dx%d at %d,%d\n", area.width(), area.height(), area.x(), area.y());
        failure = !shot.save(QString::fromLocal8Bit(output))                     ? "cannot write the screenshot"
                  : !box->screen()->availableGeometry().contains(area)            ? "the box leaves the screen"
                  : shown != QString::fromStdString(message) || !fits             ? "the box does not show all of its text"
                                                                                  : nullptr;
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(20);
    bs::app::ViewFinder finder;
    bs::app::QtDialogService(finder).ShowMessageBox("Ack! An error occured.", message, bs::core::MessageBoxIcon::Error);
    return failure == nullptr ? 0 : Fail(failure);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return Fail("usage: app_screenshot splash|plain|box <output.png>");
    // Qt starts as the program starts it (the platform options of this build).
    std::vector<std::string> line = bs::app::QtCommandLine(argv[0]);
    std::vector<char*> qtArgv;
    for (std::string& argument : line) qtArgv.push_back(argument.data());
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(line.size());
    QApplication app(qtArgc, qtArgv.data());
    if (std::string(argv[1]) == "box")
        return bs::app::ApplyAppearance() ? BoxScreenshot(argv[2]) : Fail("the branding font did not register");
    const bool splash = std::string(argv[1]) == "splash";
    const QSize picture(640, 360);

    QTemporaryDir folder;
    QDir(folder.path()).mkpath("BootAssets");
    if (splash) {
        const QImage image = bs::app::testing::GradientPicture(picture.width(), picture.height());
        if (!image.save(folder.filePath("BootAssets/SplashImage.webp"), "webp", 100))
            return Fail("cannot write the splash picture");
    }

    if (!bs::app::ApplyAppearance())
        return Fail("the branding font did not register");
    bs::app::QtUiDispatcher dispatcher;
    bs::test::FakeHost host(dispatcher);
    host.programFolder = folder.path().toStdString();
    host.onShutdown = [](int exitCode) { QCoreApplication::exit(exitCode); };
    bs::app::QtImageLoader images;
    bs::core::MainWindowViewModel vm(host, images);
    bs::app::MainWindow window;
    window.SetDataContext(&vm);
    window.show();
    // The layout the loaded handler chooses, then the first status of the workflow.
    if (vm.SplashImage()) {
        vm.SetWindowDecoration(bs::core::WindowDecorations::None);
        vm.SetTransparencyLevels(std::make_shared<const std::vector<bs::core::WindowTransparencyLevel>>(
            std::vector{bs::core::WindowTransparencyLevel::None}));
    } else {
        vm.SetShowSplashImage(false);
        vm.SetStackVAlignment(bs::core::VerticalAlignment::Center);
    }
    vm.SetMessageString("Loading data... Φόρτωση δεδομένων");
    vm.SetIsStatusIndeterminate(true);
    for (int i = 0; i < 100 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
        Wait(20);
    Wait(300);  // let the X server draw the window

    const QRect area = window.geometry();
    const QImage shot = window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    if (!shot.save(QString::fromLocal8Bit(argv[2])))
        return Fail("cannot write the screenshot");
    std::printf("screenshot: %s %dx%d at %d,%d\n", argv[1], shot.width(), shot.height(), area.x(), area.y());

    if (splash ? shot.size() != picture : (shot.width() < 500 || shot.height() < 50))
        return Fail("unexpected size");
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            colours.insert(shot.pixel(x, y));
    if (colours.size() < 8)
        return Fail("the screenshot is blank");
    if (splash) {
        // The top of the picture shows unscaled: compare a pixel away from the status stack.
        const QRgb seen = shot.pixel(320, 40);
        if (std::abs(qRed(seen) - 127) > 12 || std::abs(qGreen(seen) - 28) > 12 || std::abs(qBlue(seen) - 160) > 12)
            return Fail("the splash picture is not shown at its own size");
    }
    return 0;
}
