#pragma once
// Windows and message boxes, as the core sees them. Implemented by the UI toolkit (and by tests).
// Every operation must be called on the UI thread; callers on other threads go through
// IUiDispatcher::Invoke.
#include <string>

namespace bs::core {

class MainWindowViewModel;

enum class MessageBoxIcon { None, Error };

class IDialogService {
public:
    virtual ~IDialogService() = default;

    // Creates the window of `viewModel` (which must outlive it), binds it and shows it without an
    // owner and not modal. When the window has loaded, calls viewModel.OnLoaded() on the UI thread.
    virtual void ShowMainWindow(MainWindowViewModel& viewModel) = 0;

    // Shows a modal message box as a window of its own (no owner) with `title`, `text`, one OK
    // button and `icon`; returns when the player has closed it.
    virtual void ShowMessageBox(const std::string& title, const std::string& text,
                                MessageBoxIcon icon) = 0;
};

} // namespace bs::core
