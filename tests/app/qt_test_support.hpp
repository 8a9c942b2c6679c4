#pragma once
// Test support for the Qt side: one QApplication per test program (the platform given by
// QT_QPA_PLATFORM, "offscreen" when unset), a fixture that makes it in a scratch environment, and
// picture files written with Qt.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "scratch_environment.hpp"
#include "test_os.hpp"

namespace bs::app::testing {

namespace fs = std::filesystem;

inline QApplication& EnsureApplication() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    if (!bs::test::GetEnv("QT_QPA_PLATFORM"))
        bs::test::SetEnv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing Qt down among the static destructors at exit is not safe.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Runs queued events until `done` holds or `limit` has passed (a guard against a hang; generous,
// since a loaded machine may schedule another thread late).
template <class F>
bool ProcessUntil(F done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// The app tests' fixture: a scratch environment, then the program's one QApplication.
class AppTest : public bs::test::ScratchTest {
protected:
    AppTest() { EnsureApplication(); }
};

// A picture with a diagonal colour gradient, so that any part of it can be recognised.
inline QImage GradientPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 160));
    return image;
}

} // namespace bs::app::testing
