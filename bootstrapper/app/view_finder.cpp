/*
 * Maps a view model's runtime type to a factory that makes its window and binds it.
 */
#include "view_finder.hpp"

#include "core/main_window_view_model.hpp"
#include "main_window.hpp"

namespace bs::app {

ViewFinder::ViewFinder() {
    views_[typeid(core::MainWindowViewModel)] = [](core::ObservableObject& viewModel) {
        auto window = std::make_unique<MainWindow>();
        window->SetDataContext(&static_cast<core::MainWindowViewModel&>(viewModel));
        return std::unique_ptr<QWidget>(std::move(window));
    };
}

std::unique_ptr<QWidget> ViewFinder::CreateView(core::ObservableObject& viewModel) const {
    // The match is on the exact dynamic type, so the factory's static_cast holds; a derived view
    // model finds nothing.
    auto it = views_.find(typeid(viewModel));
    return it == views_.end() ? nullptr : it->second(viewModel);
}

} // namespace bs::app
