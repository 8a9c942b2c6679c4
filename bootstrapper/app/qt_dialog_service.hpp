#pragma once
// Windows and message boxes on Qt: the view model's window comes from the view locator; message
// boxes are top-level windows of their own, with no owner.
#include <QWidget>
#include <memory>
#include <vector>

#include "core/dialog_service.hpp"
#include "view_finder.hpp"

namespace bs::app {

// GUI thread only. Owns the windows it has shown; `locator` must outlive it.
class QtDialogService final : public core::IDialogService {
public:
    explicit QtDialogService(const ViewFinder& locator) : locator_(locator) {}

    // Throws bs::InvalidOperationError when the locator has no window for the view model.
    void ShowMainWindow(core::MainWindowViewModel& viewModel) override;
    void ShowMessageBox(const std::string& title, const std::string& text,
                        core::MessageBoxIcon icon) override;

    const std::vector<std::unique_ptr<QWidget>>& Windows() const { return windows_; }

private:
    const ViewFinder& locator_;
    std::vector<std::unique_ptr<QWidget>> windows_;
};

} // namespace bs::app
