#pragma once
// The view locator: which window shows which view model. One pair is registered:
// MainWindowViewModel to MainWindow; every request makes a new window bound to the view model.
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>

#include "core/observable_object.hpp"

namespace bs::app {

// GUI thread.
class ViewFinder final {
public:
    ViewFinder();

    // A new window with `viewModel` as its data context (which must outlive it); null when no
    // view is registered for the view model's type.
    std::unique_ptr<QWidget> CreateView(core::ObservableObject& viewModel) const;

private:
    using Factory = std::function<std::unique_ptr<QWidget>(core::ObservableObject&)>;
    std::map<std::type_index, Factory> views_;
};

} // namespace bs::app
