// Start-up of the application object: the four services, the branding font as the window font,
// the window shown through the dialog service, and the exit code of the shutdown request.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QLabel>
#include <QStyle>
#include <QTimer>

#include "app.hpp"
#include "core/metadata_handler.hpp"
#include "core/package_manager.hpp"
#include "main_window.hpp"
#include "qt_dialog_service.hpp"
#include "scratch_environment.hpp"
#include "test_os.hpp"

namespace bs::app {
namespace {

class FakeHandler final : public core::IMetadataHandler {
public:
    core::ManifestLoad LoadManifest(const std::string&) override { return core::ManifestLoad::Missing; }
    bool IsCacheCheckEnabled() const override { return false; }
    std::array<std::string, 2> GetPackageKeys() const override { return {}; }
    std::string GetGameExecutablePath() const override { return {}; }
    std::string GetCacheRoot() const override { return {}; }
    std::string GetCachePath() const override { return {}; }
    std::string GetSaveFolder() const override { return {}; }
    std::array<std::string, 2> GetSaveFileNameParts() const override { return {}; }
    std::string GetBrowserUserDataRoot() const override { return {}; }
    std::shared_ptr<data::QuenmarkManifest> Manifest() const override { return nullptr; }
};

TEST(AppStartup, ServicesWindowFontAndExitCode) {
    bs::test::ScratchEnvironment scratch;
    if (!bs::test::GetEnv("QT_QPA_PLATFORM")) scratch.Set("QT_QPA_PLATFORM", "offscreen");
    // Qt's own options reach the program, never Qt: the platform stays the one of the
    // environment, and neither the style nor the layout direction changes.
    const std::vector<std::string> args{"bootstrapper", "-platform", "x", "-style", "windows", "-reverse",
                                        "-qwindowtitle", "other"};
    App app(args);
    EXPECT_EQ(app.CommandLineArgs(), args);
    EXPECT_EQ(QCoreApplication::arguments(), QStringList{"bootstrapper"});
    EXPECT_EQ(QGuiApplication::platformName(), QString::fromStdString(bs::test::GetEnv("QT_QPA_PLATFORM").value_or("")));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(QApplication::style()->name(), "fusion");
    EXPECT_EQ(app.Services(), nullptr);  // none before start-up has completed

    app.OnInitializationCompleted();
    core::ServiceProvider* services = app.Services();
    ASSERT_NE(services, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<core::MetadataHandler>(services->GetService<core::IMetadataHandler>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<core::WindowsFileSystemDiag>(services->GetService<core::IFileSystemDiag>()), nullptr);
    auto dialogs = std::dynamic_pointer_cast<QtDialogService>(services->GetService<core::IDialogService>());
    ASSERT_NE(dialogs, nullptr);
    EXPECT_EQ(services->GetService<core::MainWindowViewModel>(), nullptr);  // not registered

    // The one window shows the view model made at start-up, in the branding font.
    ASSERT_EQ(dialogs->Windows().size(), 1u);
    auto* window = qobject_cast<MainWindow*>(dialogs->Windows()[0].get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->DataContext(), app.ViewModel());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(QFontInfo(window->font()).family(), "Commissioner");
    EXPECT_EQ(QFontInfo(window->StatusText()->font()).family(), "Commissioner");

    // The package manager's factory: no provider, or a metadata handler of another kind.
    EXPECT_THROW(App::CreatePackageManager(nullptr), ArgumentError);
    core::ServiceCollection other;
    other.AddSingleton<core::IMetadataHandler>(std::shared_ptr<core::IMetadataHandler>(std::make_shared<FakeHandler>()));
    auto otherProvider = other.Build();
    EXPECT_THROW(App::CreatePackageManager(otherProvider.get()), InvalidOperationError);

    // The shutdown request ends the event loop with exit code 0. The workflow is not started here.
    QObject::disconnect(window, &MainWindow::Loaded, nullptr, nullptr);
    QTimer::singleShot(0, [&] { app.ShutdownLifetime(0); });
    EXPECT_EQ(QApplication::exec(), 0);
}

} // namespace
} // namespace bs::app
