#include "qt_dialog_service.hpp"

#include <QMessageBox>

#include "box_text.hpp"
#include "common/errors.hpp"
#include "core/main_window_view_model.hpp"
#include "main_window.hpp"

namespace bs::app {

void QtDialogService::ShowMainWindow(core::MainWindowViewModel& viewModel) {
    std::unique_ptr<QWidget> view = locator_.CreateView(viewModel);
    auto* window = qobject_cast<MainWindow*>(view.get());
    if (!window)
        throw InvalidOperationError("No window is registered for the view model.");
    QObject::connect(window, &MainWindow::Loaded, window, [&viewModel] { viewModel.OnLoaded(); });
    window->show();
    windows_.push_back(std::move(view));
}

void QtDialogService::ShowMessageBox(const std::string& title, const std::string& text,
                                     core::MessageBoxIcon icon) {
    QMessageBox box;
    // Closing a box never ends the application, also while the main window is hidden.
    box.setAttribute(Qt::WA_QuitOnClose, false);
    box.setWindowTitle(QString::fromStdString(title));
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(text));
    box.setIcon(icon == core::MessageBoxIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    ShowWrappingText(box);  // a long path wraps rather than running past the box's edge
    box.exec();
}

} // namespace bs::app
