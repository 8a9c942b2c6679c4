/*
 * Builds the window and mirrors a view model in it. Binding subscribes first and then copies the
 * current values; later changes arrive by property name, are read on the notifying thread and are
 * queued to the GUI thread as copies. The Apply methods change the widgets there, and changes of
 * text or picture visibility end in FitToContent, which fixes the window's size and centres it.
 */
#include "main_window.hpp"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include "busy_progress_bar.hpp"
#include "qt_image_loader.hpp"

namespace bs::app {
namespace {

constexpr QSize kMinimumSize(500, 50);

// Passing the length keeps embedded null characters, and the bytes are read as UTF-8.
QString ToQString(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Runs `apply` on the window's thread if the window still exists then.
template <class F>
void PostTo(const QPointer<MainWindow>& window, F apply) {
    // The call is addressed to the application object because the window may be gone by the time
    // it runs. The pointer is tested inside the queued call, on the GUI thread where the window
    // lives, so it cannot vanish between the test and the use.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [window, apply = std::move(apply)]() mutable {
            if (window)
                apply(*window);
        },
        Qt::QueuedConnection);
}

} // namespace

MainWindow::MainWindow() {
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(0);

    image_ = new QLabel(this);
    image_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid_->addWidget(image_, 0, 0, Qt::AlignLeft | Qt::AlignTop);

    stack_ = new QWidget(this);  // created after the picture, so drawn over it
    auto* column = new QVBoxLayout(stack_);
    column->setContentsMargins(5, 5, 5, 5);
    column->setSpacing(5);
    text_ = new QLabel(stack_);
    progress_ = new BusyProgressBar(stack_);
    progress_->setTextVisible(false);
    column->addWidget(text_);
    column->addWidget(progress_);
    // Same cell as the picture, so the two overlap instead of sitting side by side; its place in
    // the cell is set by ApplyStackAlignment.
    grid_->addWidget(stack_, 0, 0);
}

// Unsubscribing calls into the view model, which is why it must still exist here.
MainWindow::~MainWindow() {
    if (viewModel_)
        viewModel_->RemovePropertyChanged(subscription_);
}

void MainWindow::SetDataContext(core::MainWindowViewModel* viewModel) {
    core::MainWindowViewModel* previous = viewModel_;
    // Set before the call below, which reads the new model from the field and gets the old one as
    // its argument.
    viewModel_ = viewModel;
    OnDataContextChanged(previous);
}

void MainWindow::OnDataContextChanged(core::MainWindowViewModel* previous) {
    // subscription_ still holds the id given by the previous model, so this must come before it is
    // overwritten.
    if (previous)
        previous->RemovePropertyChanged(subscription_);
    // With a null model the window is only detached and keeps showing the last values.
    if (!viewModel_)
        return;
    // Subscribing before the values are read means a change in between is not lost: it is queued
    // and applied after them. The model is captured directly, so the callback does not read the
    // window's fields from another thread.
    subscription_ = viewModel_->AddPropertyChanged(
        [self = QPointer<MainWindow>(this), vm = viewModel_](const core::ObservableObject&,
                                                             const core::PropertyChangedEventArgs& e) {
            OnViewModelPropertyChanged(self, *vm, e.PropertyName());
        });

    // The picture and the icon are taken only here; later changes to them are not followed.
    image_->setPixmap(PixmapOf(viewModel_->SplashImage().get()));
    setWindowIcon(IconOf(viewModel_->SplashIcon().get()));
    setWindowTitle(ToQString(viewModel_->WindowTitle()));
    text_->setText(ToQString(viewModel_->MessageString()));
    ApplyIndeterminate(viewModel_->IsStatusIndeterminate());
    ApplyDecoration(viewModel_->WindowDecoration());
    ApplyStackAlignment(viewModel_->StackVAlignment());
    // Comes last because it fits the window, which needs the picture and the text already in
    // place.
    ApplyShowSplashImage(viewModel_->ShowSplashImage());
}

// Static so that it cannot touch the window by accident on the notifying thread: it only passes
// the pointer on, and the widgets are changed inside the posted calls. Unknown names are ignored.
void MainWindow::OnViewModelPropertyChanged(const QPointer<MainWindow>& self,
                                            const core::MainWindowViewModel& vm,
                                            const std::string& name) {
    if (name == "IsWindowVisible") {
        const bool visible = vm.IsWindowVisible();
        PostTo(self, [visible](MainWindow& w) { visible ? w.show() : w.hide(); });
    } else if (name == "MessageString") {
        PostTo(self, [text = ToQString(vm.MessageString())](MainWindow& w) {
            w.text_->setText(text);
            // A new text can change the size the stack asks for.
            w.FitToContent();
        });
    } else if (name == "WindowTitle") {
        PostTo(self, [title = ToQString(vm.WindowTitle())](MainWindow& w) { w.setWindowTitle(title); });
    } else if (name == "IsStatusIndeterminate") {
        PostTo(self, [on = vm.IsStatusIndeterminate()](MainWindow& w) { w.ApplyIndeterminate(on); });
    } else if (name == "WindowDecoration") {
        PostTo(self, [d = vm.WindowDecoration()](MainWindow& w) { w.ApplyDecoration(d); });
    } else if (name == "ShowSplashImage") {
        PostTo(self, [on = vm.ShowSplashImage()](MainWindow& w) { w.ApplyShowSplashImage(on); });
    } else if (name == "StackVAlignment") {
        PostTo(self, [a = vm.StackVAlignment()](MainWindow& w) { w.ApplyStackAlignment(a); });
    }
}

QProgressBar* MainWindow::ProgressBar() const {
    return progress_;
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowBlocked)
        progress_->SetBlocked(true);
    else if (event->type() == QEvent::WindowUnblocked)
        progress_->SetBlocked(false);
    return QWidget::event(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (loadedSent_)
        return;
    loadedSent_ = true;
    // Queued so that the signal goes out after the current show event has been handled. With the
    // window as context, the call is dropped if the window is destroyed first.
    QMetaObject::invokeMethod(this, [this] { emit Loaded(); }, Qt::QueuedConnection);
}

void MainWindow::ApplyDecoration(core::WindowDecorations decoration) {
    // Read before the flags change, because setting a flag hides the window; without the show()
    // below, a visible window would disappear.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::FramelessWindowHint, decoration == core::WindowDecorations::None);
    setWindowFlag(Qt::CustomizeWindowHint, decoration == core::WindowDecorations::BorderOnly);
    if (wasVisible && !isVisible())
        show();  // changing the frame hides a shown window
}

void MainWindow::ApplyStackAlignment(core::VerticalAlignment alignment) {
    Qt::Alignment flags;
    switch (alignment) {
    case core::VerticalAlignment::Top: flags = Qt::AlignTop; break;
    case core::VerticalAlignment::Center: flags = Qt::AlignVCenter; break;
    case core::VerticalAlignment::Bottom: flags = Qt::AlignBottom; break;
    // No vertical flag lets the stack fill the cell's height.
    case core::VerticalAlignment::Stretch: break;
    }
    grid_->setAlignment(stack_, flags);
    grid_->invalidate();
}

void MainWindow::ApplyShowSplashImage(bool show) {
    image_->setVisible(show);
    FitToContent();
}

void MainWindow::ApplyIndeterminate(bool indeterminate) {
    // An empty range, 0 to 0, is what BusyProgressBar takes as indeterminate.
    progress_->setRange(0, indeterminate ? 0 : 100);
    progress_->setValue(0);
}

// The window takes the size of its content (never less than the minimum), cannot be resized, and
// stays centred on its screen when that size changes.
void MainWindow::FitToContent() {
    // Drops the cached size hint, so a text or child changed just before is counted.
    stack_->layout()->invalidate();
    QSize size = stack_->sizeHint();  // the picture and the stack share one cell
    // Unlike isVisible(), this is also true before the window itself is shown, so the first fit
    // already counts the picture.
    if (image_->isVisibleTo(this))
        size = size.expandedTo(image_->sizeHint());
    // A 600x400 picture over a 300x60 stack gives 600x400; with the picture hidden the stack alone
    // gives 500x60.
    size = size.expandedTo(kMinimumSize);
    // The minimum is compared too, since the size may match by chance before it has been fixed.
    if (size == this->size() && minimumSize() == size)
        return;
    setFixedSize(size);
    grid_->invalidate();
    if (QScreen* s = screen()) {
        QRect frame(QPoint(), size);
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace bs::app
