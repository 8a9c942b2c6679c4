#pragma once
// The one window: the splash picture with the status line and an indeterminate progress bar laid
// over its lower edge, or (without a picture) a decorated window with the two centred. Everything
// it shows comes from its view model; it shows or hides itself when IsWindowVisible changes.
#include <QPointer>
#include <QWidget>

#include "core/main_window_view_model.hpp"

class QGridLayout;
class QLabel;
class QProgressBar;

namespace bs::app {

class BusyProgressBar;

// GUI thread. The view model may notify from any thread: each notification posts the value it
// carried to the window's thread. The view model must outlive the window.
class MainWindow final : public QWidget {
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    // Binds to `viewModel` (detaching from the previous one) and takes every value at once.
    void SetDataContext(core::MainWindowViewModel* viewModel);
    core::MainWindowViewModel* DataContext() const { return viewModel_; }

    // The window's parts, for tests.
    QLabel* ImageLabel() const { return image_; }
    QWidget* StatusStack() const { return stack_; }
    QLabel* StatusText() const { return text_; }
    QProgressBar* ProgressBar() const;

signals:
    // Emitted once, after the window has been shown for the first time and its show has been
    // processed.
    void Loaded();

protected:
    void showEvent(QShowEvent* event) override;
    // A modal box blocking the window pauses the progress animation until it closes.
    bool event(QEvent* event) override;

private:
    // Detaches from `previous` and attaches to the current data context.
    void OnDataContextChanged(core::MainWindowViewModel* previous);
    // Runs on the thread that changed the property: reads the new value there and posts it to
    // `window` on the UI thread. Only the display properties are handled.
    static void OnViewModelPropertyChanged(const QPointer<MainWindow>& window,
                                           const core::MainWindowViewModel& viewModel,
                                           const std::string& name);
    void ApplyDecoration(core::WindowDecorations decoration);
    void ApplyStackAlignment(core::VerticalAlignment alignment);
    void ApplyShowSplashImage(bool show);
    void ApplyIndeterminate(bool indeterminate);
    void FitToContent();

    core::MainWindowViewModel* viewModel_ = nullptr;
    core::ObservableObject::SubscriptionId subscription_ = 0;
    bool loadedSent_ = false;
    QGridLayout* grid_ = nullptr;
    QLabel* image_ = nullptr;
    QWidget* stack_ = nullptr;
    QLabel* text_ = nullptr;
    BusyProgressBar* progress_ = nullptr;
};

} // namespace bs::app
