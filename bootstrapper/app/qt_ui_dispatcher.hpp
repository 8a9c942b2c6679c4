#pragma once
// The UI thread's queue on Qt: actions are queued to the thread of the application object.
#include "core/ui_dispatcher.hpp"

namespace bs::app {

// Create after the QCoreApplication; usable from any thread while the event loop runs. An action
// posted after the event loop has ended is never run; Invoke from a worker then waits forever, so
// workers must not call Invoke once the shutdown has been requested.
class QtUiDispatcher final : public core::IUiDispatcher {
public:
    void Post(std::function<void()> action) override;
    void Invoke(std::function<void()> action) override;
};

} // namespace bs::app
