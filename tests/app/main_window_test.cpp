// The window on Qt's offscreen platform: the two layouts, the bindings (also from worker threads),
// showing and hiding, and the message box.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QEventLoop>
#include <QPaintEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <algorithm>
#include <thread>

#include "busy_progress_bar.hpp"
#include "common/errors.hpp"
#include "core/main_window_view_model.hpp"
#include "main_window.hpp"
#include "qt_dialog_service.hpp"
#include "qt_image_loader.hpp"
#include "qt_test_support.hpp"
#include "qt_ui_dispatcher.hpp"
#include "ui_fakes.hpp"

namespace bs::app {
namespace {

namespace fs = std::filesystem;

// Drives the real window, progress bar, message box and dispatcher through Qt's event loop, with a
// fake host behind the view model. A test sets a property on the view model, often from a worker
// thread, then runs events until the widgets show it, because such a change reaches them only
// through the loop. Whether a splash picture exists in the scratch program folder decides which
// layout OnLoaded chooses. The last part tests the dispatcher by itself, including how it releases
// waiting threads when closed.
class MainWindowTest : public testing::AppTest {
protected:
    void SetUp() override {
        // The tests compare English text such as the default window title. A skip in SetUp also
        // keeps the test body from running.
        if (!SetUiLanguage("en-US")) GTEST_SKIP() << bs::test::kNoUiLanguage;
        host.programFolder = Root() / "game";
        fs::create_directories(host.programFolder / "BootAssets");
    }
    // Tests call this before they make the view model, so that the picture is already there when
    // the layout is chosen.
    void SplashPicture(int width, int height) {
        const auto path = host.programFolder / "BootAssets" / "SplashImage.png";
        ASSERT_TRUE(testing::GradientPicture(width, height).save(QString::fromStdString(path.string())));
    }
    // The bottom edge is exclusive: a child that ends 5 px above the bottom of a 360 px window
    // gives 355.
    static int BottomOf(QWidget* child, QWidget* window) {
        return child->mapTo(window, QPoint(0, child->height())).y();
    }

    QtUiDispatcher dispatcher;
    bs::test::FakeHost host{dispatcher};
    QtImageLoader loader;
};

TEST_F(MainWindowTest, SplashLayoutIsBorderlessAtThePicturesSizeWithTheStatusOverItsLowerEdge) {
    SplashPicture(640, 360);
    core::MainWindowViewModel vm(host, loader);
    MainWindow window;
    window.SetDataContext(&vm);
    window.show();
    vm.OnLoaded();  // no workflow attached: the layout alone
    ASSERT_TRUE(testing::ProcessUntil([&] { return window.windowFlags().testFlag(Qt::FramelessWindowHint); }));
    // QWidget::setWindowFlags hides a visible window, so a layout change that goes through it has
    // to show the window again.
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(640, 360));
    EXPECT_EQ(window.ImageLabel()->geometry(), QRect(0, 0, 640, 360));
    EXPECT_TRUE(window.ImageLabel()->isVisible());
    // The status stack is 5 px in from the left, right and bottom edges of the picture.
    EXPECT_EQ(window.StatusText()->mapTo(&window, QPoint(0, 0)).x(), 5);
    EXPECT_EQ(window.ProgressBar()->mapTo(&window, QPoint(window.ProgressBar()->width(), 0)).x(), 635);
    EXPECT_EQ(BottomOf(window.ProgressBar(), &window), 355);
    EXPECT_EQ(window.minimumSize(), window.maximumSize());  // cannot be resized
}

TEST_F(MainWindowTest, PlainLayoutIsDecoratedAtLeast500By50WithTheStatusCentred) {
    core::MainWindowViewModel vm(host, loader);
    MainWindow window;
    window.SetDataContext(&vm);
    vm.SetMessageString("Hi");
    window.show();
    vm.OnLoaded();  // no workflow attached: the layout alone
    // The hidden picture label is the sign that the plain layout has been applied; measuring
    // earlier could catch the window before that.
    ASSERT_TRUE(testing::ProcessUntil([&] { return window.ImageLabel()->isHidden(); }));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_GE(window.width(), 500);
    EXPECT_GE(window.height(), 50);
    const int top = window.StatusStack()->y();
    const int below = window.height() - (top + window.StatusStack()->height());
    // Spare height may be odd: 21 px can only be split into 10 and 11.
    EXPECT_LE(std::abs(top - below), 1);
    EXPECT_EQ(window.windowTitle(), "Starting up the game...");
    EXPECT_FALSE(window.windowIcon().isNull());
}

TEST_F(MainWindowTest, ALongStatusWidensThePlainWindow) {
    core::MainWindowViewModel vm(host, loader);
    MainWindow window;
    window.SetDataContext(&vm);
    window.show();
    vm.OnLoaded();  // no workflow attached: the layout alone
    // Measured only after the plain layout is in place, so that any later growth comes from the
    // message alone.
    const int narrow = [&] {
        testing::ProcessUntil([&] { return window.ImageLabel()->isHidden(); });
        return window.width();
    }();
    // The text has to need more than the 500 px minimum width, hence many copies of a wide letter.
    vm.SetMessageString(std::string(50, 'W'));
    ASSERT_TRUE(testing::ProcessUntil([&] { return window.width() > narrow; }))
        << narrow << " " << window.width() << " " << window.StatusText()->text().size() << " "
        << window.StatusText()->sizeHint().width();
    // The 10 px are the status stack's margins, 5 on each side.
    EXPECT_GE(window.width(), window.StatusText()->sizeHint().width() + 10);
}

TEST_F(MainWindowTest, BindingsFollowValuesSetOnAWorkerThread) {
    core::MainWindowViewModel vm(host, loader);
    MainWindow window;
    window.SetDataContext(&vm);
    window.show();
    // The join comes before any event is processed, so the setters must not wait for the UI
    // thread; if they did, this would deadlock.
    std::thread([&] {
        vm.SetIsStatusIndeterminate(true);
        vm.SetMessageString("Loading data...");
        vm.SetWindowTitle("Demo Game");
    }).join();
    // Waits for the value that was set last; the checks below rely on the earlier ones having
    // arrived by then.
    ASSERT_TRUE(testing::ProcessUntil([&] { return window.windowTitle() == "Demo Game"; }));
    EXPECT_EQ(window.StatusText()->text(), "Loading data...");
    // QProgressBar shows its busy state when minimum and maximum are both 0.
    EXPECT_EQ(window.ProgressBar()->maximum(), 0);  // indeterminate
    EXPECT_EQ(window.ProgressBar()->minimum(), 0);
}

TEST_F(MainWindowTest, IsWindowVisibleHidesAndShowsOtherPropertiesNever) {
    core::MainWindowViewModel vm(host, loader);
    MainWindow window;
    window.SetDataContext(&vm);
    window.show();
    ASSERT_TRUE(window.isVisible());
    std::thread([&] { vm.SetIsWindowVisible(false); }).join();
    ASSERT_TRUE(testing::ProcessUntil([&] { return window.isHidden(); }));

    std::thread([&] {
        vm.SetMessageString("still hidden");
        vm.SetIsStatusIndeterminate(true);
    }).join();
    // Seeing the new text proves that updates were handled while the window was hidden, which
    // gives the next check its meaning.
    ASSERT_TRUE(testing::ProcessUntil([&] { return window.StatusText()->text() == "still hidden"; }));
    EXPECT_TRUE(window.isHidden());

    vm.SetIsWindowVisible(true);
    ASSERT_TRUE(testing::ProcessUntil([&] { return window.isVisible(); }));
}

TEST_F(MainWindowTest, LoadedIsSignalledOnceAfterTheFirstShow) {
    core::MainWindowViewModel vm(host, loader);
    MainWindow window;
    window.SetDataContext(&vm);
    int loaded = 0;
    QObject::connect(&window, &MainWindow::Loaded, [&] { ++loaded; });
    window.show();
    EXPECT_EQ(loaded, 0);  // queued behind the show
    ASSERT_TRUE(testing::ProcessUntil([&] { return loaded == 1; }));
    window.hide();
    window.show();
    // The condition never holds, so this runs events for the full 100 ms and gives a second queued
    // signal time to arrive.
    testing::ProcessUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(loaded, 1);
}

// Runs the event loop for `ms` milliseconds.
void ProcessFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` holds, for at most two seconds; returns whether it holds.
template <class F>
bool WaitUntil(F done) {
    // At most 200 rounds of 10 ms. The condition is tested once more at the end, so success in the
    // last round still counts.
    for (int i = 0; i < 200 && !done(); ++i)
        ProcessFor(10);
    return done();
}

// Collects the regions a widget is asked to repaint.
class PaintRecorder final : public QObject {
public:
    // Qt drops the filter when the recorder is destroyed, so the watched widget may outlive it.
    explicit PaintRecorder(QWidget* watched) { watched->installEventFilter(this); }
    QRegion painted;
    // Kept apart from the union, because many narrow steps can together cover the whole bar.
    int widest = 0;  // the widest single repaint

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const QRegion& region = static_cast<QPaintEvent*>(event)->region();
            painted += region;
            // The bounding width counts gaps too: pieces at 0 to 10 and 90 to 100 in one repaint
            // make 100.
            widest = std::max(widest, region.boundingRect().width());
        }
        // Lets the event through, so the widget still paints as usual.
        return false;
    }
};

TEST_F(MainWindowTest, IndeterminateBarAnimatesOnlyWhileShownAndNotBlockedAndRepaintsOnlyItself) {
    SplashPicture(640, 360);
    core::MainWindowViewModel vm(host, loader);
    vm.OnLoaded();  // no workflow attached: the layout alone
    MainWindow window;
    window.SetDataContext(&vm);
    window.show();
    // The cast is unchecked: it relies on the window creating its bar as a BusyProgressBar.
    auto* bar = static_cast<BusyProgressBar*>(window.ProgressBar());
    ASSERT_TRUE(window.isVisible());
    ProcessFor(100);  // the first full paint
    EXPECT_FALSE(bar->IsAnimating());  // determinate: nothing moves

    vm.SetIsStatusIndeterminate(true);
    ASSERT_TRUE(WaitUntil([&] { return bar->IsAnimating(); }));
    // Lets the repaint caused by the switch to the busy state pass before recording starts.
    ProcessFor(100);
    // The bar lies over the picture, so the parts of the picture repainted under it show how much
    // each step invalidates.
    PaintRecorder picture(window.ImageLabel());
    ProcessFor(500);  // several steps
    ASSERT_FALSE(picture.painted.isEmpty());
    // The bar's rectangle is converted through the window into the picture's coordinates, the ones
    // the recorded regions use.
    const QRect barArea(window.ImageLabel()->mapFrom(&window, bar->mapTo(&window, QPoint(0, 0))), bar->size());
    EXPECT_TRUE(barArea.contains(picture.painted.boundingRect()))
        << "repainted beyond the bar: " << picture.painted.boundingRect().width() << "x"
        << picture.painted.boundingRect().height();
    // For a bar 630 px wide, a single repaint may span at most 314 px.
    EXPECT_LT(picture.widest, bar->width() / 2) << "a step repaints more than the block's path";

    // An application-modal box pauses it until it closes.
    bool animatingUnderBox = true;
    QTimer poll;
    // ShowMessageBox does not return until the box closes, so the check and the click have to come
    // from a timer that fires inside the box's own event loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            animatingUnderBox = bar->IsAnimating();
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll.start(50);
    ViewFinder finder;
    QtDialogService(finder).ShowMessageBox("title", "text", core::MessageBoxIcon::Error);
    poll.stop();
    EXPECT_FALSE(animatingUnderBox);
    EXPECT_TRUE(WaitUntil([&] { return bar->IsAnimating(); }));

    window.hide();
    EXPECT_TRUE(WaitUntil([&] { return !bar->IsAnimating(); }));
    window.show();
    EXPECT_TRUE(WaitUntil([&] { return bar->IsAnimating(); }));
    vm.SetIsStatusIndeterminate(false);
    EXPECT_TRUE(WaitUntil([&] { return !bar->IsAnimating(); }));
}

TEST_F(MainWindowTest, MessageBoxIsAnOwnerlessErrorBoxWithOneOkButton) {
    ViewFinder finder;
    QtDialogService dialogs(finder);
    // Used only to tell that a box appeared. The box may be gone once the call returns, so its
    // properties are copied while it is open.
    QMessageBox* seen = nullptr;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible())
                continue;
            seen = box;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = static_cast<int>(box->buttons().size());
            // An EXPECT lets the handler go on to the click; an ASSERT would return first and
            // leave the box open, with the test stuck behind it.
            EXPECT_EQ(box->parentWidget(), nullptr);
            box->button(QMessageBox::Ok)->click();  // as a player would
        }
    });
    poll.start(10);
    dialogs.ShowMessageBox("Ack! An error occured.", "<b>not markup</b>", core::MessageBoxIcon::Error);
    poll.stop();
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(title, "Ack! An error occured.");
    EXPECT_EQ(text, "<b>not markup</b>");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, 1);
}

TEST_F(MainWindowTest, DialogServiceShowsTheViewModelsWindow) {
    core::MainWindowViewModel vm(host, loader);  // outlives the window the service owns
    ViewFinder finder;
    QtDialogService dialogs(finder);
    dialogs.ShowMainWindow(vm);
    // Must be fatal, since the next line takes the first element.
    ASSERT_EQ(dialogs.Windows().size(), 1u);
    auto* window = qobject_cast<MainWindow*>(dialogs.Windows()[0].get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->DataContext(), &vm);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), nullptr);
}

} // namespace
} // namespace bs::app

namespace bs::app {
namespace {

// Has its own fixture because it needs only the application, not the window tests' language or
// program folder.
class QtUiDispatcherTest : public testing::AppTest {};

TEST_F(QtUiDispatcherTest, InvokeRunsOnTheUiThreadUntilClosedThenFails) {
    QtUiDispatcher dispatcher;
    // A default id belongs to no thread, so it marks that the action has not run yet.
    std::thread::id ranOn;
    std::thread worker([&] { dispatcher.Invoke([&] { ranOn = std::this_thread::get_id(); }); });
    // The worker posts when it gets to it; the check below tells whether it did.
    testing::ProcessUntil([&] { return ranOn != std::thread::id(); });
    worker.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    // A worker waiting while no event loop runs any more is released by Close.
    std::atomic<int> outcome = 0;  // 1 ran, 2 cancelled
    std::thread waiting([&] {
        // An exception that left the thread function would end the whole program, so the
        // cancellation is turned into a value here.
        try {
            dispatcher.Invoke([&] { outcome = 1; });
        } catch (const CancelledError&) {
            outcome = 2;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // give it time to wait
    // No events are processed between starting the thread and joining it, so only Close can
    // release the waiting call. That is why 2 is expected and not 1.
    dispatcher.Close();
    waiting.join();
    EXPECT_EQ(outcome.load(), 2);
    // A call that begins after Close fails as well, instead of waiting for a loop that will not
    // serve it.
    std::thread([&] { EXPECT_THROW(dispatcher.Invoke([] {}), CancelledError); }).join();
    QCoreApplication::processEvents();  // the posted action may run later: it touches nothing gone
}

} // namespace
} // namespace bs::app
