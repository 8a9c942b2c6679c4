#pragma once
// Test support for the Qt side: one QApplication per test program (the platform given by
// QT_QPA_PLATFORM, "offscreen" when unset), temporary HOME/TMPDIR/XDG_* folders, a host for the
// view model and picture files written with Qt.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "core/app_host.hpp"
#include "qt_ui_dispatcher.hpp"
#include "test_os.hpp"

namespace bs::app::testing {

namespace fs = std::filesystem;

inline QApplication& EnsureApplication() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    if (!std::getenv("QT_QPA_PLATFORM"))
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

class TempFolders : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        root_ = fs::temp_directory_path() / ("bs-app-test-" + std::to_string(random()));
        fs::create_directories(root_);
        for (const char* name : {"HOME", "TMPDIR", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME",
                                 "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            fs::create_directories(root_ / name);
            bs::test::SetEnv(name, (root_ / name).string());
        }
        EnsureApplication();
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_)
            value ? bs::test::SetEnv(name.c_str(), value->c_str()) : bs::test::UnsetEnv(name.c_str());
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    const fs::path& Root() const { return root_; }

private:
    fs::path root_;
    std::map<std::string, std::optional<std::string>> saved_;
};

class TestHost final : public core::IAppHost {
public:
    core::ServiceProvider* Services() override { return nullptr; }
    core::IUiDispatcher& Dispatcher() override { return dispatcher; }
    void ShutdownLifetime(int exitCode) override { exitCodes.push_back(exitCode); }
    std::vector<std::string> CommandLineArgs() override { return {"bootstrapper"}; }
    fs::path ProgramFolder() override { return folder; }

    QtUiDispatcher dispatcher;
    fs::path folder;
    std::vector<int> exitCodes;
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
